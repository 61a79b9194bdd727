// The server's host key on real files: made once and the same ever after,
// a broken one said and left for the host, and a full disk (on a small
// tmpfs, where the test may mount one) leaving no empty key behind.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "server/ssh/host_key.h"

namespace quandril::server {
namespace {

namespace fs = std::filesystem;

class HostKeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quandril-hostkey-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        path = dir + "/host_ed25519";
    }
    void TearDown() override {
        if (mounted) ::umount2(dir.c_str(), MNT_DETACH);
        fs::remove_all(dir);
    }
    static void Free(HostKey& k) {
        if (k.key) ssh_key_free(k.key);
        k.key = nullptr;
    }
    std::string dir, path;
    bool mounted = false;
};

TEST_F(HostKeyTest, MadeOnceReadableOnlyByTheServerAndTheSameEverAfter) {
    HostKey made = LoadOrCreateHostKey(path);
    ASSERT_TRUE(made.key) << made.error;
    EXPECT_TRUE(made.created);
    EXPECT_EQ(made.fingerprint.rfind("SHA256:", 0), 0u) << made.fingerprint;
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(fs::exists(path + ".new"));

    HostKey again = LoadOrCreateHostKey(path);
    ASSERT_TRUE(again.key) << again.error;
    EXPECT_FALSE(again.created);
    EXPECT_EQ(again.fingerprint, made.fingerprint);
    Free(made);
    Free(again);
}

TEST_F(HostKeyTest, ABrokenKeyIsSaidAndLeftForTheHost) {
    struct Case {
        std::string bytes;
        const char* said;
    };
    for (const Case& c : {Case{"", "empty, not a key"}, Case{"-----BEGIN OPENSSH PRIVATE KEY-----\nAAAA\n", "not a private key"},
                          Case{std::string(100000, 'x'), "not a private key"}}) {
        {
            std::ofstream(path) << c.bytes;
        }
        ::chmod(path.c_str(), 0600);
        HostKey k = LoadOrCreateHostKey(path);
        EXPECT_FALSE(k.key);
        EXPECT_NE(k.error.find(path), std::string::npos) << k.error;
        EXPECT_NE(k.error.find(c.said), std::string::npos) << k.error;
        EXPECT_NE(k.error.find("remove it"), std::string::npos) << k.error;
        EXPECT_EQ(fs::file_size(path), c.bytes.size()) << "the host's file is the host's to remove";
        Free(k);
    }
}

TEST_F(HostKeyTest, OnAFullDiskNoKeyIsLeftInPlaceAndAnOldOneStillServes) {
    if (::mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=16k,mode=0700") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(errno);
    mounted = true;
    {
        std::ofstream out(dir + "/filler");
        const std::string block(4096, 'x');
        for (int i = 0; i < 16 && out; ++i) out << block << std::flush;
    }
    HostKey k = LoadOrCreateHostKey(path);
    EXPECT_FALSE(k.key);
    EXPECT_NE(k.error.find("No space left on device"), std::string::npos) << k.error;
    EXPECT_FALSE(fs::exists(path)) << "an empty key left in place keeps the server from starting";
    EXPECT_FALSE(fs::exists(path + ".new"));
    Free(k);

    // With room for it the key is made; a full disk after that changes nothing.
    fs::remove(dir + "/filler");
    HostKey made = LoadOrCreateHostKey(path);
    ASSERT_TRUE(made.key) << made.error;
    {
        std::ofstream out(dir + "/filler");
        const std::string block(4096, 'x');
        for (int i = 0; i < 16 && out; ++i) out << block << std::flush;
    }
    HostKey again = LoadOrCreateHostKey(path);
    ASSERT_TRUE(again.key) << again.error;
    EXPECT_EQ(again.fingerprint, made.fingerprint);
    Free(made);
    Free(again);
}

}  // namespace
}  // namespace quandril::server

// Which keys open the operator's door: the authorized_keys lines of
// admin_keys, with their options and comments, and nothing else.
#include <gtest/gtest.h>
#include <libssh/libssh.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "server/ssh/admin_door.h"
#include "server/ssh/host_key.h"

namespace quandril::server {
namespace {

// A fresh ed25519 key pair for each object, freed with it. Line() gives the public half as
// authorized_keys has it: type, space, base64.
struct Key {
    Key() { ssh_pki_generate(SSH_KEYTYPE_ED25519, 0, &key); }
    ~Key() { ssh_key_free(key); }
    std::string Line() const {
        char* b64 = nullptr;
        // libssh allocates the base64 text, so it is copied into the line before being freed.
        ssh_pki_export_pubkey_base64(key, &b64);
        std::string line = std::string("ssh-ed25519 ") + b64;
        ssh_string_free_char(b64);
        return line;
    }
    ssh_key key = nullptr;
};

class AdminKeys : public ::testing::Test {
protected:
    AdminKeys() {
        char pattern[] = "/tmp/quandril-admin-keys-XXXXXX";
        // mkdtemp fills in the Xs in place, so pattern then holds the real directory name.
        dir_ = ::mkdtemp(pattern) ? pattern : "/tmp";
        file_ = dir_ + "/admin_keys";
    }
    // The file goes first, because rmdir removes only an empty directory.
    ~AdminKeys() override {
        ::unlink(file_.c_str());
        ::rmdir(dir_.c_str());
    }
    void Write(const std::string& text) { std::ofstream(file_) << text; }
    bool Listed(const Key& k, std::string& problem) const { return AdminKeyListed(file_, Fingerprint(k.key), problem); }
    std::string dir_, file_;
};

TEST_F(AdminKeys, OnlyTheKeysOfItsLinesWithOptionsAndCommentsOpenTheDoor) {
    Key boss, other, commented;
    // The one usable line comes last, so the test also shows that the bad lines before it do not
    // end the search.
    Write("# " + commented.Line() + "\n"
          "not a key at all\n"
          "ssh-ed25519 AAAAnotbase64!!\n"
          "restrict,from=\"127.0.0.1\" " + boss.Line() + " boss@example\n");
    std::string problem;
    EXPECT_TRUE(Listed(boss, problem));
    EXPECT_FALSE(Listed(other, problem));
    EXPECT_FALSE(Listed(commented, problem)) << "a key in a comment is no key";
    // Malformed lines are passed over without a report.
    EXPECT_EQ(problem, "");
    EXPECT_FALSE(AdminKeyListed(file_, "", problem)) << "no key, no door";
}

TEST_F(AdminKeys, AMissingFileListsNoneAndAnUnreadableOneSaysWhy) {
    Key boss;
    std::string problem;
    // Nothing has been written yet, so the file does not exist.
    EXPECT_FALSE(Listed(boss, problem));
    EXPECT_EQ(problem, "") << "a server without operators is no fault";
    if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
    // Mode 0 does not hinder the clean-up: unlinking depends on the directory's permissions, not
    // the file's.
    Write(boss.Line() + "\n");
    ::chmod(file_.c_str(), 0);
    EXPECT_FALSE(Listed(boss, problem));
    EXPECT_NE(problem.find("admin_keys: cannot be read: Permission denied"), std::string::npos) << problem;
}

}  // namespace
}  // namespace quandril::server

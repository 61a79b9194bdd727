// The SDL2 backend end to end, through SDL's "disk" driver, which writes
// what would have been heard to a file, in real time, padded with silence.
#include <gtest/gtest.h>
#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "core/music_macro.h"
#include "console/sounds.h"
#include "sound_analysis.h"
#include "sound_env.h"

#ifdef QUANDRIL_HAVE_SDL2
#include "platform/sound/sdl_speaker.h"
#endif

namespace quandril {
namespace {

using sound_test::ScopedEnv;
using sound_test::Sounding;
using sound_test::Soundings;

#ifdef QUANDRIL_HAVE_SDL2
// The driver writes the device's own format, which is ours: 16-bit, mono.
std::vector<std::int16_t> ReadSamples(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::int16_t> samples(bytes.size() / sizeof(std::int16_t));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(std::int16_t));
    return samples;
}

class SdlSpeakerTest : public ::testing::Test {
protected:
    void SetUp() override {
        speaker = SdlSpeaker::Open();
        ASSERT_NE(speaker, nullptr) << "the disk audio driver did not open";
        rate = speaker->sampleRate();
    }
    // Closes the device, so that the file is complete, and reads it.
    std::vector<std::int16_t> Written() {
        speaker.reset();
        std::vector<std::int16_t> samples = ReadSamples(path);
        std::remove(path.c_str());
        return samples;
    }

    // One file per test and process, so that tests run side by side do not
    // write into each other's recording.
    const std::string path = ::testing::TempDir() + "quandril_sdl_" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                             std::to_string(::getpid()) + ".raw";
    ScopedEnv driver{"SDL_AUDIODRIVER", "disk"};
    ScopedEnv file{"SDL_DISKAUDIOFILE", path};
    std::unique_ptr<SdlSpeaker> speaker;
    int rate = 0;
};

float Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<float>(std::chrono::steady_clock::now() - start).count();
}

// Context switches of every thread of this process but the calling one.
long OtherThreadsSwitches() {
    long total = 0;
    DIR* dir = ::opendir("/proc/self/task");
    if (dir == nullptr) return -1;
    while (const dirent* e = ::readdir(dir)) {
        if (e->d_name[0] == '.' || std::stol(e->d_name) == ::gettid()) continue;
        std::ifstream status(std::string("/proc/self/task/") + e->d_name + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.find("ctxt_switches:") != std::string::npos) total += std::stol(line.substr(line.find(':') + 1));
        }
    }
    ::closedir(dir);
    return total;
}
#else
// Without SDL2 the game is silent and there is nothing to play through.
class SdlSpeakerTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_SKIP() << "built without SDL2"; }
};
#endif

TEST_F(SdlSpeakerTest, GoodNewsTuneIsHeardNoteByNoteAndWaitedFor) {
#ifdef QUANDRIL_HAVE_SDL2
    const auto start = std::chrono::steady_clock::now();
    PlayGoodNewsTune(*speaker);
    const float waited = Since(start);
    const std::vector<std::int16_t> samples = Written();

    // What should be heard: each sounding note, and when it starts.
    const std::vector<Note> notes = ParseMusic(kGoodNewsTune);
    std::vector<Note> heard;
    std::vector<float> onsets;
    float t = 0.0f;
    for (const Note& n : notes) {
        if (n.hertz > 0.0f) {
            heard.push_back(n);
            onsets.push_back(t);
        }
        t += n.seconds;
    }
    EXPECT_GE(waited, TotalSeconds(notes) - 0.05f) << "music() returned before the tune ended";

    const std::vector<Sounding> runs = Soundings(samples, rate);
    ASSERT_EQ(runs.size(), heard.size());
    const float r = static_cast<float>(rate);
    for (std::size_t i = 0; i < heard.size(); ++i) {
        SCOPED_TRACE("note " + std::to_string(i + 1));
        EXPECT_NEAR(runs[i].hertz, heard[i].hertz, heard[i].hertz * 0.005f);
        EXPECT_NEAR(static_cast<float>(runs[i].length), heard[i].soundingSeconds * r, 2.0f);
        EXPECT_NEAR(static_cast<float>(runs[i].start - runs[0].start), onsets[i] * r, 2.0f);
    }
#endif
}

TEST_F(SdlSpeakerTest, TonesAreQueuedWithoutWaitingAndCannotPileUp) {
#ifdef QUANDRIL_HAVE_SDL2
    const auto start = std::chrono::steady_clock::now();
    constexpr int kClicks = 1000;
    for (int i = 0; i < kClicks; ++i) PlayTickerClick(*speaker);
    // Waiting for each click would take them all their length.
    EXPECT_LT(Since(start), kClicks * kTickerClickTicks / kClockTicksPerSecond / 2);
    EXPECT_LE(speaker->queuedSeconds(), SdlSpeaker::kToneBacklogSeconds + 0.01f);

    speaker->music("");  // a text without notes still waits for the queue
    EXPECT_EQ(speaker->queuedSeconds(), 0.0f);
    PlayErrorTone(*speaker);
    speaker->music("");

    const std::vector<Sounding> runs = Soundings(Written(), rate);
    ASSERT_GE(runs.size(), 2u);  // the clicks, then the error tone
    const Sounding& beep = runs.back();
    EXPECT_NEAR(static_cast<float>(beep.length), static_cast<float>(rate) / kClockTicksPerSecond, 1.0f);
    EXPECT_NEAR(beep.hertz, kErrorToneHertz, 0.5f);
#endif
}

TEST_F(SdlSpeakerTest, TheDeviceClosesOnceQuietAndOpensAgainForTheNextSound) {
#ifdef QUANDRIL_HAVE_SDL2
    PlayErrorTone(*speaker);
    speaker->music("");
    const auto start = std::chrono::steady_clock::now();
    while (speaker->isOpen() && Since(start) < 5.0f) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(speaker->isOpen()) << "still open with nothing to play";
    // Closed, nothing wakes up: the disk driver would write every 23 ms.
    const long before = OtherThreadsSwitches();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(OtherThreadsSwitches(), before);

    PlayErrorTone(*speaker);
    speaker->music("");
    // Opening again started a new recording, with the tone in it.
    const std::vector<Sounding> runs = Soundings(Written(), rate);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_NEAR(static_cast<float>(runs[0].length), static_cast<float>(rate) / kClockTicksPerSecond, 1.0f);
    EXPECT_NEAR(runs[0].hertz, kErrorToneHertz, 0.5f);
#endif
}

}  // namespace
}  // namespace quandril

#include "platform/sound/native_speaker.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "console/sounds.h"
#include "core/music_macro.h"
#include "sound_env.h"

namespace quandril {
namespace {

using sound_test::Captured;
using sound_test::ScopedEnv;

// A file for the disk driver that no other test process shares: suites of
// several builds run at once, and one run's remove must not meet another's.
std::string PrivateFile(const char* name) {
    return ::testing::TempDir() + name + "_" + std::to_string(::getpid()) + ".raw";
}

// The library the speaker loads when none is named.
constexpr const char* kSdlLibrary = "libSDL2-2.0.so.0";

float SecondsTaken(Speaker& speaker, const char* tune) {
    const auto start = std::chrono::steady_clock::now();
    speaker.music(tune);
    return std::chrono::duration<float>(std::chrono::steady_clock::now() - start).count();
}

float TuneSeconds(const char* tune) { return TotalSeconds(ParseMusic(tune)); }

// No device, or no library at all: silent, and only the error tone rings
// the bell, whether or not a click has already tried the audio.
TEST(NativeSpeaker, WithoutADeviceOrLibraryOnlyTheErrorToneRingsTheBell) {
    struct Case {
        const char* driver;
        const char* library;  // null: the real one
        bool clickFirst;
    };
    for (const Case& c : {Case{"no-such-driver", nullptr, false}, Case{"no-such-driver", nullptr, true},
                          Case{"disk", "libquandril-no-such-library.so.0", true}}) {
        SCOPED_TRACE(std::string(c.driver) + (c.library ? " without the library" : "") +
                     (c.clickFirst ? ", click first" : ""));
        ScopedEnv driver("SDL_AUDIODRIVER", c.driver);
        ScopedEnv file("SDL_DISKAUDIOFILE", PrivateFile("quandril_nolib"));
        std::unique_ptr<Speaker> speaker = MakeNativeSpeaker(false, nullptr, c.library);
        if (c.clickFirst) {
            EXPECT_EQ(Captured(STDOUT_FILENO, [&] { PlayTickerClick(*speaker); }), "");
        }
        EXPECT_EQ(Captured(STDOUT_FILENO, [&] { PlayErrorTone(*speaker); }), "\a");
        EXPECT_EQ(Captured(STDOUT_FILENO, [&] { PlayTickerClick(*speaker); }), "");
        std::string out;
        float seconds = 0.0f;
        out = Captured(STDOUT_FILENO, [&] { seconds = SecondsTaken(*speaker, kGoodNewsTune); });
        EXPECT_EQ(out, "");
        // Silence has nothing to wait for: far less than the tune would take.
        EXPECT_LT(seconds, TuneSeconds(kGoodNewsTune) / 2);
    }
}

TEST(NativeSpeaker, MutedMakesNoSoundAndOpensNoDevice) {
    const std::string path = PrivateFile("quandril_muted");
    std::remove(path.c_str());
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv file("SDL_DISKAUDIOFILE", path);
    std::unique_ptr<Speaker> speaker = MakeNativeSpeaker(true);
    EXPECT_EQ(Captured(STDOUT_FILENO, [&] { PlayErrorTone(*speaker); }), "");
    EXPECT_LT(SecondsTaken(*speaker, kBadNewsTune), TuneSeconds(kBadNewsTune) / 2);
    speaker.reset();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    EXPECT_EQ(f, nullptr) << "the disk driver was opened";
    if (f) std::fclose(f);
}

TEST(NativeSpeaker, OpeningAndClosingTheAudioWritesNothingToTheTerminal) {
#ifndef QUANDRIL_HAVE_SDL2
    GTEST_SKIP() << "built without SDL2's headers: there is no audio to open";
#endif
    const std::string path = PrivateFile("quandril_quiet");
    // The disk driver logs warnings through SDL; ALSA without a sound card
    // prints a screenful of its own.
    for (const char* name : {"disk", "alsa", "no-such-driver"}) {
        SCOPED_TRACE(name);
        ScopedEnv driver("SDL_AUDIODRIVER", name);
        ScopedEnv file("SDL_DISKAUDIOFILE", path);
        std::string out;
        const std::string err = Captured(STDERR_FILENO, [&] {
            out = Captured(STDOUT_FILENO, [] {
                std::unique_ptr<Speaker> speaker = MakeNativeSpeaker(false);
                PlayTickerClick(*speaker);
                speaker->music("");  // waits until the click has been heard, or could not be
            });
        });
        EXPECT_EQ(out, "");
        EXPECT_EQ(err, "");
        if (std::string(name) == "disk" && std::remove(path.c_str()) != 0) {
            // The speaker has tried to load the library by now and keeps it
            // loaded once found, so asking does not load it on this thread.
            void* sdl = ::dlopen(kSdlLibrary, RTLD_NOW | RTLD_NOLOAD);
            if (sdl == nullptr) GTEST_SKIP() << kSdlLibrary << " is not installed: there is no audio to open";
            ::dlclose(sdl);
            ADD_FAILURE() << "the disk driver never opened";
        }
    }
    std::remove(path.c_str());
}

}  // namespace
}  // namespace quandril

// The sound output on its own, through whichever SDL driver the test's
// environment names: OKANDU_EXPECT_SOUND=1 for a driver that opens (SDL's
// dummy driver), 0 for one that does not exist, where the game plays on
// in silence.

#include "assets/embedded.h"
#include "platform/sound/sound.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <thread>

namespace {

bool playingCountReaches(int count)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (sound::playingCount() != count) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(SoundOutput, PlaysWhereTheDeviceOpensAndIsSilentWhereNot)
{
    const char* expect = std::getenv("OKANDU_EXPECT_SOUND");
    ASSERT_NE(expect, nullptr) << "OKANDU_EXPECT_SOUND is not set";
    const bool audible = std::string_view(expect) == "1";

    sound::open();
    EXPECT_EQ(sound::isStreaming(), audible);
    EXPECT_EQ(sound::canPlay(assets::wallWav), audible);
    constexpr std::array<std::uint8_t, 12> notAWav{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'};
    EXPECT_FALSE(sound::canPlay(notAWav));

    sound::playSound(assets::successWav, false);
    sound::playSound(assets::wallWav, false);   // plays beside the first
    sound::playSound(notAWav, false);           // plays nothing
    if (audible) {
        EXPECT_EQ(sound::playingCount(), 2);
    } else {
        // Without a device the two wait for the output's thread to try it
        // once more, and are dropped when that fails too.
        EXPECT_TRUE(playingCountReaches(0)) << "the sounds were not dropped";
    }

    sound::close();
    EXPECT_EQ(sound::playingCount(), 0);
    EXPECT_FALSE(sound::isStreaming());
}

} // namespace

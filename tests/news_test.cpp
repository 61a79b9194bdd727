#include "console/news.h"

#include <gtest/gtest.h>

#include "platform/headless/headless.h"

namespace quandril {
namespace {

class NewsTest : public ::testing::Test {
protected:
    int Clicks() const { return h.speaker.Tones(60.0f); }
    Headless h;
    Console con{h.display, h.keys, h.speaker, h.clock};
};

TEST_F(NewsTest, ScrollsOneColumnAFrameAndKeepsTheLast33Characters) {
    con.SchemeColourNormal();
    std::string text;
    for (int i = 0; i < 48; ++i) text += static_cast<char>('A' + i % 26);
    con.SetNews(std::string(39, ' ') + text);
    ShowNews(con);
    EXPECT_EQ(Clicks(), 54);
    EXPECT_EQ(con.NewsMessage(), text.substr(15));
    // The last frame shows the 33 characters from position 54.
    EXPECT_EQ(h.display.Text(22, 4, 33), (std::string(39, ' ') + text).substr(53, 33));
    // Frames are paced against the clock: 54 frames take over two seconds.
    EXPECT_GE(h.clock.now, 53 * Console::kTickerFrameMs);

    // A following call starts one position further on.
    con.AppendNews("!");
    ShowNews(con);
    EXPECT_EQ(Clicks(), 55);
    EXPECT_EQ(h.display.Text(22, 4, 33), text.substr(15));  // the next position, no jump
}

TEST_F(NewsTest, ShortMessagesDrawNoFrame) {
    con.SetNews(std::string(33, 'x'));
    ShowNews(con);
    EXPECT_EQ(Clicks(), 0);
    EXPECT_EQ(con.NewsMessage(), std::string(33, 'x'));
}

TEST_F(NewsTest, TapeGlyphAlternatesAcrossCallsStartingWith222) {
    con.SchemeMonoNormal();
    con.SetNews(std::string(34, '.'));
    ShowNews(con);
    con.Present();
    EXPECT_EQ(h.display.At(18, 12).ch, 222);
    EXPECT_EQ(h.display.At(15, 17).ch, 222);
    con.AppendNews(".");
    ShowNews(con);
    con.Present();
    EXPECT_EQ(h.display.At(18, 12).ch, 221);
}

TEST_F(NewsTest, NewsScreenLayoutAndTickerColours) {
    con.SchemeColourNormal();
    con.SetNews(std::string(39, ' ') + "HELLO");
    DrawNewsScreen(con);
    const auto& d = h.display;
    EXPECT_EQ(d.Text(2).substr(0, 30), "     Q U A N D R I L  N E W S ");
    EXPECT_EQ(d.At(1, 1).ch, 205);
    EXPECT_EQ(d.At(3, 40).ch, 205);
    EXPECT_EQ(d.At(6, 12).ch, 213);
    EXPECT_EQ(d.At(6, 31).ch, 184);
    EXPECT_EQ(d.At(9, 18).ch, 218);
    EXPECT_EQ(d.At(9, 24).ch, 191);
    EXPECT_EQ(d.At(19, 12).ch, 212);
    EXPECT_EQ(d.At(19, 31).ch, 190);
    EXPECT_EQ(d.At(18, 31).ch, 179);
    EXPECT_EQ(d.At(18, 9).ch, 222);  // tape cell after an odd number of frames
    EXPECT_EQ(d.At(2, 10).fg, 15);
    EXPECT_EQ(d.At(2, 10).bg, 1);
    EXPECT_EQ(d.last.border, 1);
    EXPECT_EQ(d.At(22, 4).fg, 15);  // ticker text bright white on black
    EXPECT_EQ(d.At(22, 4).bg, 0);
    EXPECT_EQ(d.At(18, 9).fg, 0);   // tape black on white
    EXPECT_EQ(d.At(18, 9).bg, 7);
    EXPECT_EQ(d.Text(22, 4, 33), std::string(29, ' ') + "HELL");  // one short of the end

    con.SchemeMonoNormal();
    DrawNewsScreen(con);  // the window is a solid bar until text arrives
    con.Present();
    EXPECT_EQ(h.display.At(22, 4).ch, 219);
    EXPECT_EQ(h.display.At(22, 4).fg, 0);
    EXPECT_EQ(h.display.At(22, 4).bg, 7);
    EXPECT_EQ(h.display.At(2, 10).fg, 7);
    EXPECT_EQ(h.display.At(2, 10).bg, 0);
}

}  // namespace
}  // namespace quandril

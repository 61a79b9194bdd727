#include <gtest/gtest.h>

#include "support/turn_helpers.h"

namespace quandril {
namespace {

using test::Padded;

class TransferTest : public test::TurnTest {
protected:
    TransferTest() { Cast(4); }
};

TEST_F(TransferTest, TheQuestionsAndTheMovedCash) {
    Type({"$ anything", "3", "250"});
    Quiet(2);
    RunTurns();
    EXPECT_TRUE(Seen(22, "WHO TO TRANSFER $ TO?                  "));
    EXPECT_TRUE(Seen(23, " 1.AX     2.BX     3.CX     4.DX    "));
    EXPECT_TRUE(Seen(23, "ENTER AMOUNT?(000) "));
    EXPECT_FLOAT_EQ(st().Cash(1), 750);
    EXPECT_FLOAT_EQ(st().Cash(3), 1250);
    EXPECT_FLOAT_EQ(st().TotalAssets(3), 1250);  // the receiver's total at once
    EXPECT_FLOAT_EQ(st().TotalAssets(1), 750);   // the giver's at the refresh
    EXPECT_EQ(h.random.taken, 2);
    for (int r = 21; r <= 22; ++r) EXPECT_EQ(Row(r), Padded("")) << r;
    EXPECT_EQ(Row(23), Padded("ENTER TRANSACTION?(INV/B<>S/SHRS)"));
}

TEST_F(TransferTest, OnlyTheFirstCharacterNamesATraderOfTheGame) {
    // "0", "5" (four traders), a letter and Enter are asked again; "12" is trader 1.
    Type({"$", "0", "5", "x", "", "12", "40"});
    Quiet(2);
    RunTurns();
    int asked = 0;
    for (const auto& rows : waits)
        if (rows[21].rfind("WHO TO TRANSFER", 0) == 0 && rows[23] == Padded("? ")) ++asked;
    EXPECT_EQ(asked, 5);
    // To oneself: the cash stays, the total is revalued.
    EXPECT_FLOAT_EQ(st().Cash(1), 1000);
    EXPECT_FLOAT_EQ(st().TotalAssets(1), 1000);
    EXPECT_EQ(h.random.taken, 2);
}

TEST_F(TransferTest, UpToCashPlusTheCreditLine) {
    struct Case {
        std::string amount;
        bool completes;
        float giverCash;
    };
    // Cash 500 and a total of 1000: 700 may be given.
    const Case cases[] = {
        {"700", true, -200},  // a debt of exactly the credit line
        {"701", false, 500},
        {"-30.5", true, 469},  // floor, then the sign dropped
        {"", true, 500},       // an empty amount is 0
        {"9E99", true, 500},   // no count: 0
    };
    for (const auto& c : cases) {
        Cast(4);
        st().Cash(1) = 500;
        st().Shares(1, 10) = 5000;
        Type({"$", "2", c.amount});
        Quiet(2);
        RunTurns();
        EXPECT_EQ(h.random.taken == 2, c.completes) << c.amount;
        EXPECT_FLOAT_EQ(st().Cash(1), c.giverCash) << c.amount;
        EXPECT_FLOAT_EQ(st().Cash(2), 1500 - c.giverCash) << c.amount;
        EXPECT_FLOAT_EQ(st().TotalAssets(2), 1500 - c.giverCash) << c.amount;
        EXPECT_EQ(Message(), Padded(c.completes ? "" : ">>>NOT ENOUGH CASH FOR TRANSACTION<<<")) << c.amount;
    }
}

}  // namespace
}  // namespace quandril

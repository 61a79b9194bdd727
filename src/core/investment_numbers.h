#pragma once
// The ten investments by number (1-10), in the order of the board: five
// stocks, two kinds of real estate, two metals, the money market. The rules
// and the computer traders count them alike.
namespace quandril {

constexpr int kInvestments = 10;
constexpr int kStocks = 5;
constexpr int kFirstStock = 1;
constexpr int kLastStock = kStocks;
constexpr int kResidentialRealEstate = 6;
constexpr int kCommercialRealEstate = 7;
constexpr int kFirstMetal = 8;
constexpr int kLastMetal = 9;
constexpr int kMoneyMarket = 10;

constexpr bool IsRealEstate(int k) { return k == kResidentialRealEstate || k == kCommercialRealEstate; }

}  // namespace quandril

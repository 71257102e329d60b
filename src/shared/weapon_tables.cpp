#include "shared/weapon_tables.h"

#include <string_view>

namespace weapon_tables {
namespace {

// "-" in the rows below stands for the hiding blank, so the columns stay readable.
constexpr const char* kPodaciRows[kWeapons][kPodaciColumns] = {
    {"MG2", "P", "3", "1", "1", "-", "-", "-", "-", "-", "-", "-"},
    {"MG4", "P", "1", "1", "1", "-", "-", "-", "-", "-", "-", "-"},
    {"MG5", "P", "3", "1", "1", "-", "-", "-", "-", "-", "-", "-"},
    {"MG6", "P", "1", "1", "1", "-", "-", "-", "1", "-", "-", "-"},
    {"MG7", "P", "3", "1", "1", "-", "-", "1", "-", "-", "-", "-"},
    {"M60", "P", "3", "1", "1", "-", "-", "1", "-", "-", "-", "-"},
    {"MG1", "P", "1", "1", "1", "-", "-", "-", "-", "-", "-", "-"},
    {"MG3", "P", "1", "-", "-", "1", "-", "-", "-", "-", "-", "-"},
    {"MG8", "P", "3", "1", "1", "-", "-", "-", "-", "-", "-", "-"},
    {"MG9", "P", "1", "1", "1", "-", "-", "-", "-", "-", "-", "-"},
    {"MG10", "P", "1", "1", "1", "-", "-", "-", "-", "-", "-", "-"},
    {"MG11", "P", "1", "1", "1", "-", "-", "-", "-", "-", "-", "-"},
    {"Volcano", "P", "-", "1", "1", "-", "-", "-", "-", "-", "-", "-"},
};

constexpr const char* kOpisRows[kWeapons][kOpisColumns] = {
    {"MG2", "CARTRIGE BELT SIZE: 50\nMODES: Full Auto\nCALIBER 12.7x99MM"},
    {"MG4", "MAGAZINE SIZE: 50\nMODES: Full Auto\nCALIBER 7.62 x 39MM"},
    {"MG5", "CARTRIGE BELT SIZE: 50\nAction:Open bolt,Recoil-operated\nCALIBER 7.92\u00d757mm Mauser"},
    {"MG6", "MAGAZINE SIZE: 30\nMODES: Full Auto\nCALIBER 7.62 x 39MM"},
    {"MG7", "MAGAZINE SIZE: 30\nMODES: Semi & Full Auto\nCALIBER 7.62 x 39MM"},
    {"60' M", "MAGAZINE SIZE: 50\nAction: Gas operated, Open bolt\nCARTRIDGE: 7.62x51mm"},
    {"MG1", "CARTRIGE BELT SIZE: 100\nAction: Rotary-barreled\nCALIBER 12.7x99MM"},
    {"MG3", "CARTRIGE BELT SIZE: 50\nAction: Gas operated\nCALIBER 7.62x54R"},
    {"MG8", "CARTRIGE BELT SIZE: 50\nMODES: Full Auto\nCALIBER 7.62 x 39mm"},
    {"MG9", "CARTRIGE BELT SIZE: 50\nMODES: Full Auto\nCALIBER 7.92\u00d757mm"},
    {"MG10", "MAGAZINE SIZE: 30\nMODES: Full Auto\nCALIBER 7.62 x 39MM"},
    {"MG11", "CARTRIGE BELT SIZE: 50\nAction: Gas operated\nCALIBER 12.7x99MM"},
    {"Volcano", "MAGAZINE SIZE: 50\nMaximum range: 1.000 m, 1.093 yd\nCARTRIDGE: 7.62\u00d751mm"},
};

}  // namespace

Table make_podaci() {
  Table t(kWeapons);
  for (int w = 0; w < kWeapons; ++w)
    for (const char* cell : kPodaciRows[w])
      t[w].emplace_back(std::string_view(cell) == "-" ? kHidden : cell);
  return t;
}

Table make_opis() {
  Table t(kWeapons);
  for (int w = 0; w < kWeapons; ++w)
    for (const char* cell : kOpisRows[w]) t[w].emplace_back(cell);
  return t;
}

}  // namespace weapon_tables

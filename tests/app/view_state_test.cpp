/*
 * Checks every ViewState switch against two tables. For each page and control, the tables say
 * whether each of the five switches shows or hides it, enables or disables it, or leaves it alone.
 * A row of extras covers the active page, button face, query-button position and serial-number
 * text. Each switch is applied to two opposite starting views: a Keep entry holds only if the
 * value survives both, and an On or Off entry only if it is forced from both sides. Further tests
 * fix the page names and captions and the pages left visible after start and then parallel.
 */
#include <gtest/gtest.h>

#include <array>

#include "app/view_state.h"

namespace bms::app {
namespace {

// Expected state of an item after a switch: shown/enabled, hidden/disabled, or left as it was.
enum E : char { On, Off, Keep };

// The enumerator values double as column indexes into the tables' five-element arrays, so their
// order must match the column order of every row.
enum Switch : std::size_t { Start, ToParallel, BackToSingle, EngineeringOn, EngineeringOff };
constexpr std::array<Switch, 5> kSwitches = {Start, ToParallel, BackToSingle, EngineeringOn, EngineeringOff};

void apply(ViewState& view, Switch s) {
  switch (s) {
  case Start: view.applyStart(); break;
  case ToParallel: view.applyParallel(); break;
  case BackToSingle: view.applySingle(); break;
  case EngineeringOn: view.applyEngineeringOn(); break;
  case EngineeringOff: view.applyEngineeringOff(); break;
  }
}

struct PageRow {
  Page page;
  std::array<E, 5> visible; // Start, ToParallel, BackToSingle, EngineeringOn, EngineeringOff
};

// Pages in kPages but missing here, such as BusOverview and Trends, are not checked by the table
// test.
const PageRow kPageTable[] = {
    {Page::RunState, {Off, On, Off, Off, Off}},
    {Page::Tsbs, {On, Keep, Keep, On, Keep}},
    {Page::PraSet, {Off, On, Off, Off, Off}},
    {Page::Adjust, {Off, Off, Off, On, Off}},
    {Page::Info, {Off, Off, Off, On, Off}},
    {Page::AutoQuery, {On, Off, On, On, Off}},
    {Page::Tadc, {Off, Off, Off, On, Off}},
    {Page::HisAlarm, {On, Off, On, Keep, Keep}},
    {Page::Monitor, {On, Off, On, On, On}},
};

struct ControlRow {
  Control control;
  std::array<E, 5> visible;
  std::array<E, 5> enabled;
};

const ControlRow kControlTable[] = {
    {Control::TbLog, {On, Keep, Keep, On, On}, {On, Off, On, Keep, Keep}},
    {Control::TbSingleConvert, {Keep, Keep, Keep, Keep, Keep}, {On, Keep, Keep, Off, On}},
    {Control::TbLoad, {On, Off, On, On, On}, {Keep, Keep, Keep, Keep, Keep}},
    {Control::TbSave, {On, Off, On, On, On}, {Keep, Keep, Keep, Keep, Keep}},
    {Control::PcAllQuery, {Off, On, Off, Keep, Keep}, {Keep, Keep, Keep, Keep, Keep}},
    {Control::BQuery, {On, Off, On, Keep, Keep}, {Keep, Keep, Keep, Keep, Keep}},
    {Control::TsbsOnceQuery, {Off, On, Off, Keep, Keep}, {Keep, Keep, Keep, Keep, Keep}},
    {Control::TsbsCycQuery, {Off, On, Off, Keep, Keep}, {Keep, Keep, Keep, Keep, Keep}},
    {Control::TsbsSeqNum, {Off, On, Off, Keep, Keep}, {Keep, On, Off, Keep, Keep}},
    {Control::TeLabel1, {Off, On, Off, Keep, Keep}, {Keep, Keep, Keep, Keep, Keep}},
    {Control::CbAutoQuery, {On, Off, On, Keep, Keep}, {Keep, Keep, Keep, Keep, Keep}},
    {Control::CbAutoQueryInterval, {On, Off, On, Keep, Keep}, {Keep, Keep, Keep, Keep, Keep}},
    {Control::AutoQueryLabels, {On, Off, On, Keep, Keep}, {Keep, Keep, Keep, Keep, Keep}},
    {Control::TeGroupBox15, {On, Off, On, Keep, Keep}, {Keep, Keep, Keep, Keep, Keep}},
    {Control::MConvertEdition, {Keep, Off, On, Keep, Keep}, {Keep, Keep, Keep, Keep, Keep}},
    {Control::CustomItem2, {Keep, Off, On, Keep, Keep}, {Keep, Keep, Keep, Keep, Keep}},
    {Control::CustomItem3, {Keep, Off, On, Keep, Keep}, {Keep, Keep, Keep, Keep, Keep}},
};

// Everything else a switch may set: active page, TB_SingleConvert's face, where B_Query sits and the
// serial-number text. nullopt: left as it was.
struct Extras {
  std::optional<Page> active;
  std::optional<link::ButtonFace> face;
  std::optional<Position> queryAt;
  std::optional<std::string> seqNum;
};

// Start only resets the query button position. ToParallel goes to the parameter page with the
// NoModule face. BackToSingle goes to the TSBS page with the Module face, resets the query
// position and clears the serial-number text.
const std::array<Extras, 5> kExtras = {{
    {std::nullopt, std::nullopt, kQueryButtonPosition, std::nullopt},                      // Start
    {Page::PraSet, link::ButtonFace{"NoModule", 11}, std::nullopt, std::nullopt},          // ToParallel
    {Page::Tsbs, link::ButtonFace{"Module", 6}, kQueryButtonPosition, std::string()},      // BackToSingle
    {std::nullopt, std::nullopt, std::nullopt, std::nullopt},                               // EngineeringOn
    {std::nullopt, std::nullopt, std::nullopt, std::nullopt},                               // EngineeringOff
}};

// Sets every page in kPages and every control in the table to the same visibility, and those
// controls to the same enabled state.
void setAll(ViewState& view, bool on) {
  for (Page p : kPages) view.setPageVisible(p, on);
  for (const ControlRow& row : kControlTable) view.control(row.control) = {on, on};
}

// Two starting points that differ in everything a switch can leave alone.
ViewState everythingOn() {
  ViewState view;
  setAll(view, true);
  return view;
}

ViewState everythingOff() {
  ViewState view;
  // applyParallel is used only to get the NoModule face before everything is turned off, so this
  // view also has its own face, a Monitor active page and serial text SN-7.
  view.applyParallel(); // face "NoModule"
  setAll(view, false);
  view.setActivePage(Page::Monitor);
  view.setSeqNumText("SN-7");
  return view;
}

// Keep returns the prior value; otherwise On gives true and Off false. So Keep with before=false
// stays false, while Off with before=true gives false.
bool expected(E e, bool before) { return e == Keep ? before : e == On; }

TEST(ViewState, EverySwitchSetsItsColumnOfBothTablesAndLeavesTheRestAlone) {
  for (Switch s : kSwitches) {
    for (const ViewState& before : {everythingOn(), everythingOff()}) {
      ViewState view = before;
      apply(view, s);
      for (const PageRow& row : kPageTable)
        EXPECT_EQ(view.pageVisible(row.page), expected(row.visible[s], before.pageVisible(row.page)))
            << pageName(row.page) << " after switch " << s;
      for (const ControlRow& row : kControlTable) {
        EXPECT_EQ(view.control(row.control).visible, expected(row.visible[s], before.control(row.control).visible))
            << controlName(row.control) << " visibility after switch " << s;
        EXPECT_EQ(view.control(row.control).enabled, expected(row.enabled[s], before.control(row.control).enabled))
            << controlName(row.control) << " enabled state after switch " << s;
      }
      const Extras& x = kExtras[s];
      // An extra with no value must leave that field equal to the starting view's value.
      EXPECT_EQ(view.activePage(), x.active ? x.active : before.activePage()) << "switch " << s;
      EXPECT_EQ(view.singleConvertFace(), x.face.value_or(before.singleConvertFace())) << "switch " << s;
      EXPECT_EQ(view.queryButtonPosition(), x.queryAt ? x.queryAt : before.queryButtonPosition()) << "switch " << s;
      EXPECT_EQ(view.seqNumText(), x.seqNum.value_or(before.seqNumText())) << "switch " << s;
    }
  }
}

TEST(ViewState, PagesCarryTheirDesignNamesAndTabCaptions) {
  struct Row {
    Page page;
    const char* name;
    const char* caption;
  };
  const Row rows[] = {
      {Page::RunState, "TS_RunState", " Run State "},         {Page::Tsbs, "TS_TSBS", " TSBS Query "},
      {Page::PraSet, "TS_PraSet", " Parameter Setting "},      {Page::Adjust, "TS_Adjust", " Calibrate Module "},
      {Page::Info, "TS_Info", " Information "},                {Page::AutoQuery, "TS_AutoQuery", " Auto Query "},
      {Page::Tadc, "TS_TADC", " ADC Parameter "},              {Page::HisAlarm, "TS_HisAlarm", " History Alarm "},
      {Page::Monitor, "TS_Monitor", " System Monitor "},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(pageName(row.page), row.name);
    EXPECT_EQ(pageCaption(row.page), row.caption);
  }
}

// Visible pages are collected in kPages order, so the expected list also fixes their order.
// BusOverview and Trends, absent from the page table, must be shown here as well.
TEST(ViewState, ParallelViewShowsOnlyTheRunStateSettingsAndChartPagesOfTheStartView) {
  ViewState view;
  view.applyStart();
  view.applyParallel();
  std::vector<Page> shown;
  for (Page p : kPages)
    if (view.pageVisible(p)) shown.push_back(p);
  EXPECT_EQ(shown, (std::vector<Page>{Page::RunState, Page::BusOverview, Page::Tsbs, Page::Trends, Page::PraSet}));
}

} // namespace
} // namespace bms::app

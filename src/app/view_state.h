#pragma once
// What the main window shows in each of its views (normal single, normal parallel, engineering):
// which pages are visible, which is active, and the state of the controls that the view switches
// change. The window copies this onto its widgets after every switch.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "link/message.h"
#include "link/session.h"

namespace bms::app {

// BusOverview and Trends go beyond the designed pages: the bus at a glance in the parallel view, the
// trends of a module in both views.
enum class Page : std::size_t {
  RunState, BusOverview, Tsbs, Trends, PraSet, Adjust, Info, AutoQuery, Tadc, HisAlarm, Monitor };
inline constexpr std::size_t kPageCount = 11;
inline constexpr std::array<Page, kPageCount> kPages = {
    Page::RunState, Page::BusOverview, Page::Tsbs, Page::Trends,   Page::PraSet, Page::Adjust,
    Page::Info,     Page::AutoQuery,   Page::Tadc, Page::HisAlarm, Page::Monitor};

std::string_view pageName(Page page);    // "TS_RunState"
std::string_view pageCaption(Page page); // " Run State " (tab caption, blanks included)

// Controls that the view switches change, besides the pages.
enum class Control : std::size_t {
  TbLog,               // TB_LOG (its caption and image are the session's login face)
  TbSingleConvert,     // TB_SingleConvert
  TbLoad,              // TB_Load
  TbSave,              // TB_Save
  PcAllQuery,          // PC_All_Query
  BQuery,              // B_Query, single query
  TsbsOnceQuery,       // TSBS_OnceQuery
  TsbsCycQuery,        // TSBS_CycQuery
  TsbsSeqNum,          // TSBS_SeqNum, serial-number selector
  TeLabel1,            // label of TSBS_SeqNum
  CbAutoQuery,         // CB_AutoQuery
  CbAutoQueryInterval, // CB_AutoQueryInterval
  AutoQueryLabels,     // the labels of CB_AutoQuery and CB_AutoQueryInterval
  TeGroupBox15,        // group around the automatic query
  MConvertEdition,     // menu item M_ConvertEdition "Convert Version(&C) "
  CustomItem2,         // edition menu item "3U"
  CustomItem3,         // edition menu item "BMS"
};
inline constexpr std::size_t kControlCount = 17;

std::string_view controlName(Control control); // "TB_LOG"

struct ControlView {
  bool visible = true;
  bool enabled = true;
  bool operator==(const ControlView&) const = default;
};

struct Position {
  int left = 0;
  int top = 0;
  bool operator==(const Position&) const = default;
};

inline constexpr Position kQueryButtonPosition{96, 425};

class ViewState {
public:
  ViewState();

  // The view switches; each changes only what its column of the view tables names.
  void applyStart();
  void applyParallel();
  void applySingle();
  void applyEngineeringOn();
  void applyEngineeringOff();

  bool pageVisible(Page page) const { return pages_[index(page)]; }
  void setPageVisible(Page page, bool visible) { pages_[index(page)] = visible; }
  const std::optional<Page>& activePage() const { return active_; }
  void setActivePage(Page page) { active_ = page; }

  const ControlView& control(Control c) const { return controls_[index(c)]; }
  ControlView& control(Control c) { return controls_[index(c)]; }

  // Face of TB_SingleConvert: "Module" (image 6) in single mode, "NoModule" (image 11) in parallel.
  const link::ButtonFace& singleConvertFace() const { return singleConvertFace_; }
  // Position of B_Query; nothing while it stays where it was designed.
  const std::optional<Position>& queryButtonPosition() const { return queryButtonAt_; }
  // Text of TSBS_SeqNum.
  const std::string& seqNumText() const { return seqNumText_; }
  void setSeqNumText(std::string text) { seqNumText_ = std::move(text); }

  bool operator==(const ViewState&) const = default;

  static link::ButtonFace moduleFace() { return {BMS_TR("Module"), 6}; }
  static link::ButtonFace noModuleFace() { return {BMS_TR("NoModule"), 11}; }

private:
  template <typename E> static constexpr std::size_t index(E e) { return static_cast<std::size_t>(e); }
  void show(Control c, bool visible) { controls_[index(c)].visible = visible; }
  void enable(Control c, bool enabled) { controls_[index(c)].enabled = enabled; }
  void showParallelQuery(bool visible);
  void showSingleQuery(bool visible);
  void showSingleOnlyItems(bool visible);

  std::array<bool, kPageCount> pages_{};
  std::optional<Page> active_;
  std::array<ControlView, kControlCount> controls_{};
  link::ButtonFace singleConvertFace_ = moduleFace();
  std::optional<Position> queryButtonAt_;
  std::string seqNumText_;
};

} // namespace bms::app

/*
 * Holds the names and tab captions of the pages and controls, and the view tables that the view
 * switches apply. Each table is indexed by the value of its enumerator. A switch first lays one
 * column of page visibility over the current pages, where Keep leaves a page as the previous
 * switch set it. It then sets the show and enable state of its controls. The parallel and single
 * switches also choose the active page and the face of TB_SingleConvert.
 */
#include "app/view_state.h"

#include "link/message.h"

namespace bms::app {

namespace {

struct PageText {
  std::string_view name;
  std::string_view caption;
};

// Entries must stay in the order of the Page enumerators, because pageName and pageCaption index
// this array by the enumerator's value.
constexpr std::array<PageText, kPageCount> kPageTexts = {{
    {"TS_RunState", BMS_TR(" Run State ")},
    {"TS_BusOverview", BMS_TR(" Bus Overview ")},
    {"TS_TSBS", BMS_TR(" TSBS Query ")},
    {"TS_Trends", BMS_TR(" Trends ")},
    {"TS_PraSet", BMS_TR(" Parameter Setting ")},
    {"TS_Adjust", BMS_TR(" Calibrate Module ")},
    {"TS_Info", BMS_TR(" Information ")},
    {"TS_AutoQuery", BMS_TR(" Auto Query ")},
    {"TS_TADC", BMS_TR(" ADC Parameter ")},
    {"TS_HisAlarm", BMS_TR(" History Alarm ")},
    {"TS_Monitor", BMS_TR(" System Monitor ")},
}};

// In the order of Control.
constexpr std::array<std::string_view, kControlCount> kControlNames = {
    "TB_LOG",
    "TB_SingleConvert",
    "TB_Load",
    "TB_Save",
    "PC_All_Query",
    "B_Query",
    "TSBS_OnceQuery",
    "TSBS_CycQuery",
    "TSBS_SeqNum",
    "TeLabel1",
    "CB_AutoQuery",
    "CB_AutoQueryInterval",
    "CB_AutoQuery labels",
    "TeGroupBox15",
    "M_ConvertEdition",
    "CustomItem2",
    "CustomItem3",
};

// Page visibility after a switch; Keep leaves the page as it was.
enum Vis : char { Show, Hide, Keep };
using PageColumn = std::array<Vis, kPageCount>;

//                                 RunState Overview Tsbs Trends PraSet Adjust Info AutoQuery Tadc HisAlarm Monitor
constexpr PageColumn kStartPages =    {Hide, Hide,    Show, Show,  Hide,  Hide,  Hide, Show,    Hide, Show,    Show};
// Tsbs is Keep here, so after applyStart, which shows it, the TSBS page stays visible when the
// parallel view is applied.
constexpr PageColumn kParallelPages = {Show, Show,    Keep, Show,  Show,  Hide,  Hide, Hide,    Hide, Hide,    Hide};
constexpr PageColumn kSinglePages =   {Hide, Hide,    Keep, Show,  Hide,  Hide,  Hide, Show,    Hide, Show,    Show};
// Trends and HisAlarm are Keep in both engineering columns, so they keep whatever the last normal
// view gave them; after applySingle, for example, both stay shown.
constexpr PageColumn kEngOnPages =    {Hide, Hide,    Show, Keep,  Hide,  Show,  Show, Show,    Show, Keep,    Show};
constexpr PageColumn kEngOffPages =   {Hide, Hide,    Keep, Keep,  Hide,  Hide,  Hide, Hide,    Hide, Keep,    Show};

// Writes only the entries that are not Keep, so applying a column of all Keep would change
// nothing.
void applyPages(std::array<bool, kPageCount>& pages, const PageColumn& column) {
  for (std::size_t i = 0; i < kPageCount; ++i)
    if (column[i] != Keep) pages[i] = column[i] == Show;
}

} // namespace

// No range check: a Page or Control cast from a value at or past its count indexes past the table.
std::string_view pageName(Page page) { return kPageTexts[static_cast<std::size_t>(page)].name; }
std::string_view pageCaption(Page page) { return kPageTexts[static_cast<std::size_t>(page)].caption; }
std::string_view controlName(Control control) { return kControlNames[static_cast<std::size_t>(control)]; }

// Until the first switch, every page is visible and every control is visible and enabled, which is
// the default of ControlView.
ViewState::ViewState() {
  pages_.fill(true);
  // The serial-number selector is designed disabled; parallel mode enables it.
  enable(Control::TsbsSeqNum, false);
}

void ViewState::showParallelQuery(bool visible) {
  for (Control c : {Control::TsbsOnceQuery, Control::TsbsCycQuery, Control::TsbsSeqNum, Control::TeLabel1})
    show(c, visible);
}

void ViewState::showSingleQuery(bool visible) {
  show(Control::BQuery, visible);
  // The position is set only when the button is shown; hiding it keeps the last position, and once
  // set it never goes back to nothing.
  if (visible) queryButtonAt_ = kQueryButtonPosition;
  for (Control c :
       {Control::CbAutoQuery, Control::CbAutoQueryInterval, Control::AutoQueryLabels, Control::TeGroupBox15})
    show(c, visible);
}

// Items that parallel mode takes away: loading and saving coefficient files, the engineering switch
// and the edition menu.
void ViewState::showSingleOnlyItems(bool visible) {
  for (Control c : {Control::TbLoad, Control::TbSave, Control::MConvertEdition, Control::CustomItem2,
                    Control::CustomItem3})
    show(c, visible);
}

void ViewState::applyStart() {
  applyPages(pages_, kStartPages);
  show(Control::TbLog, true);
  enable(Control::TbLog, true);
  enable(Control::TbSingleConvert, true);
  show(Control::TbLoad, true);
  show(Control::TbSave, true);
  show(Control::PcAllQuery, false);
  showSingleQuery(true);
  showParallelQuery(false);
}

void ViewState::applyParallel() {
  applyPages(pages_, kParallelPages);
  enable(Control::TbLog, false);
  // Parallel mode gives TB_SingleConvert the NoModule face (image 11); applySingle restores the
  // Module face (image 6).
  singleConvertFace_ = noModuleFace();
  show(Control::PcAllQuery, true);
  showSingleQuery(false);
  showParallelQuery(true);
  enable(Control::TsbsSeqNum, true);
  showSingleOnlyItems(false);
  // Parallel opens on Parameter Setting, where the modules to poll are ticked; applySingle opens
  // on the TSBS page.
  active_ = Page::PraSet;
}

void ViewState::applySingle() {
  applyPages(pages_, kSinglePages);
  enable(Control::TbLog, true);
  singleConvertFace_ = moduleFace();
  show(Control::PcAllQuery, false);
  showSingleQuery(true);
  showParallelQuery(false);
  // Leaving parallel mode empties the serial-number text, so the selector is blank, and disabled,
  // the next time parallel mode shows it.
  seqNumText_.clear();
  enable(Control::TsbsSeqNum, false);
  showSingleOnlyItems(true);
  active_ = Page::Tsbs;
}

void ViewState::applyEngineeringOn() {
  applyPages(pages_, kEngOnPages);
  show(Control::TbLog, true);
  // Engineering is a single-module view: no switch to parallel while it is on.
  enable(Control::TbSingleConvert, false);
  show(Control::TbLoad, true);
  show(Control::TbSave, true);
}

void ViewState::applyEngineeringOff() {
  applyPages(pages_, kEngOffPages);
  show(Control::TbLog, true);
  enable(Control::TbSingleConvert, true);
  show(Control::TbLoad, true);
  show(Control::TbSave, true);
}

} // namespace bms::app

/*
 * Tests PrivateProfile, a section/key text store that parses text or a file, looks up values,
 * writes values back in place and serialises. It also tests PortSettings, which reads and writes
 * the port name and baud rate through it with defaults of COM1 and 9600. Files that cannot be used
 * must yield those defaults and a problem message, and saving must leave them untouched.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "link/port_settings.h"
#include "link/private_profile.h"
#include "support/bad_files.h"
#include "support/temp_dir.h"

using namespace bms::link;

TEST(PrivateProfile, FileFromTheProfileFunctionsLoadsAndKeepsItsLines) {
  // Keys with a different case, and a comment line, are kept. Serialising must give back exactly
  // the text that was parsed, CRLF included.
  const std::string windows = "[CommSeting]\r\ncommset=COM12\r\nbaudrate=19200\r\n; note\r\n[SequenceNum]\r\nNum1=AB 12\r\n";
  PrivateProfile p;
  p.parse(windows);
  EXPECT_EQ(p.readString("commseting", "COMMSET", "COM1"), "COM12");
  EXPECT_EQ(p.readInt("CommSeting", "baudrate", 9600), 19200);
  EXPECT_EQ(p.readString("SequenceNum", "Num1", ""), "AB 12");
  EXPECT_EQ(p.serialise(), windows);

  // An existing key is rewritten where it stands and a new key goes to the end of its section. A
  // new section goes to the end of the text. The value keeps everything after the first '=', as
  // "x=y" shows.
  p.write("CommSeting", "baudrate", "abc");
  p.write("SequenceNum", "TotalNum", "1");
  p.write("Engineering", "Password", "x=y");
  EXPECT_EQ(p.serialise(), "[CommSeting]\r\ncommset=COM12\r\nbaudrate=abc\r\n; note\r\n[SequenceNum]\r\nNum1=AB 12\r\n"
                           "TotalNum=1\r\n[Engineering]\r\nPassword=x=y\r\n");
  EXPECT_EQ(p.readString("Engineering", "Password", ""), "x=y");
}

TEST(PrivateProfile, TextWrittenBackReadsTheSame) {
  const std::string bom = "\xEF\xBB\xBF";
  // These cases cover a byte-order mark alone, two marks, a key placed before any section, and
  // mixed LF, CR and CRLF ends.
  const std::string cases[] = {
      bom + "[CommSeting]\r\ncommset=COM3\r\n",
      bom + bom, // what follows a mark may look like one
      bom + bom + "commset=COM3\r\n[CommSeting]\r\ncommset=COM4",
      "[CommSeting]\ncommset=COM5\rbaudrate=4800\r\r\n",
  };
  for (const std::string& text : cases) {
    PrivateProfile first;
    first.parse(text);
    const std::string written = first.serialise();
    PrivateProfile again;
    again.parse(written);
    // One pass may normalise the text, but after that serialising must be stable and the value
    // must not change.
    EXPECT_EQ(again.serialise(), written) << testing::PrintToString(text);
    EXPECT_EQ(again.value("CommSeting", "commset"), first.value("CommSeting", "commset")) << testing::PrintToString(text);
  }
  PrivateProfile marked;
  marked.parse(cases[0]);
  // Text that is already marked and uses CRLF comes back byte for byte.
  EXPECT_EQ(marked.serialise(), cases[0]);
}

TEST(PrivateProfile, SaveAndReloadRoundTrip) {
  bms::test::TempDir dir;
  PrivateProfile p(dir.path() / "ParaSeting.ini");
  EXPECT_FALSE(p.value("CommSeting", "commset"));
  // A long device path must be stored and read back whole.
  PortSettings::write(p, "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K8-if00-port0", "115200");
  ASSERT_TRUE(p.save());
  const PortSettings s = PortSettings::read(PrivateProfile(dir.path() / "ParaSeting.ini"));
  EXPECT_EQ(s.portName, "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K8-if00-port0"); // device paths are not cut
  EXPECT_EQ(s.baud, 115200);
}

TEST(PortSettings, DefaultsAndTextsThatAreNotNumbers) {
  PrivateProfile empty;
  EXPECT_EQ(PortSettings::read(empty).portName, "COM1");
  EXPECT_EQ(PortSettings::read(empty).baud, 9600);
  PrivateProfile p;
  // The baud text is stored as typed, but reading it falls back to 9600. fromDialog also rejects a
  // negative baud rate.
  PortSettings::write(p, "SIM", "abc");
  EXPECT_EQ(p.readString("CommSeting", "baudrate", ""), "abc"); // stored as typed
  EXPECT_EQ(PortSettings::read(p).baud, 9600);
  EXPECT_EQ(PortSettings::fromDialog("SIM", "abc").baud, 9600);
  EXPECT_EQ(PortSettings::fromDialog("SIM", "57600").baud, 57600);
  EXPECT_EQ(PortSettings::fromDialog("SIM", "-5").baud, 9600);
}

TEST(PrivateProfile, DamagedFileNeverBreaksReading) {
  // The junk holds a header without its closing bracket, an empty key, bare brackets, NUL bytes
  // and a quoted value with spaces. The expectations show 4800 found under that unclosed header
  // and "COM7" with its quotes and spaces removed.
  std::string junk = "\xEF\xBB\xBF[Comm\x01Seting\n=novalue\n[]\n]]]\nbaudrate\n[CommSeting\nbaudrate = 4800 \n";
  junk += std::string(1000, '\0');
  junk += "\n[CommSeting]\ncommset=  \"COM7\"  \n";
  PrivateProfile p;
  p.parse(junk);
  EXPECT_EQ(p.readInt("CommSeting", "baudrate", 9600), 4800);
  EXPECT_EQ(p.readString("CommSeting", "commset", "COM1"), "COM7");
  EXPECT_EQ(p.readInt("Nope", "nope", -1), -1);
}

TEST(PrivateProfile, FileThatCannotBeReadGivesTheDefaultsAMessageAndIsNotWrittenOver) {
  const std::map<std::string, std::string> reasons = {{"folder", "(it is a folder)"},
                                                      {"unreadable", "(it cannot be opened ("},
                                                      {"binary garbage", "(it is not a text file)"},
                                                      {"huge", "(it is larger than 1024 kB)"}};
  for (const bms::test::BadFile& bad : bms::test::badFiles()) {
    bms::test::TempDir dir;
    const auto path = dir.path() / "ParaSeting.ini";
    // make returns false when this kind of bad file cannot be produced, and the case is then
    // skipped.
    if (!bad.make(path)) continue; // running as root: every file is readable
    const bool folder = std::filesystem::is_directory(path);
    const auto size = folder ? 0 : std::filesystem::file_size(path);
    // Recording the type, size and write time lets the test prove that the failed save leaves the
    // file alone.
    const auto written = std::filesystem::last_write_time(path);

    PrivateProfile p(path);
    ASSERT_TRUE(p.problem()) << bad.kind;
    // The message must begin with the file name and the reason for its kind.
    EXPECT_EQ(p.problem()->text().rfind("ParaSeting.ini cannot be used " + reasons.at(bad.kind), 0), 0u) << *p.problem();
    EXPECT_EQ(PortSettings::read(p).portName, "COM1") << bad.kind;
    PortSettings::write(p, "COM9", "19200");
    EXPECT_FALSE(p.save()) << bad.kind;

    EXPECT_EQ(std::filesystem::is_directory(path), folder) << bad.kind;
    if (!folder) {
      EXPECT_EQ(std::filesystem::file_size(path), size) << bad.kind;
    }
    EXPECT_EQ(std::filesystem::last_write_time(path), written) << bad.kind;
  }
  bms::test::TempDir dir;
  // A missing file is not a problem; it just gives the defaults.
  EXPECT_FALSE(PrivateProfile(dir.path() / "missing.ini").problem()); // a first start is no problem
}

/*
 * Serves simulated modules behind a pseudo-terminal. parseFaultMix turns --faults into a FaultMix.
 * simCommand builds a sim::Bus from the address list and the seed, sets each module's reply kind
 * and the faults, and may journal every answer sent. It then wraps the bus in a PtyServer that
 * paces the answers at the baud rate. The port, baud, optional link and module list are printed
 * and flushed before the server runs, so a caller can read them and open the port while it serves.
 * run returns once the StopSignals flag is set.
 */
#include "cli/sim_command.h"

#include <QJsonArray>
#include <QJsonObject>
#include <fstream>
#include <map>
#include <sstream>

#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/stop_signals.h"
#include "sim/bus.h"
#include "sim/pty_server.h"

namespace bms::cli {

const char* const kSimHelp =
    "usage: bmsctl sim [--modules LIST] [--baud B] [--link PATH] [--no-pace] [--plain-reply]\n"
    "                  [--faults MIX] [--seed N] [--journal FILE] [--adapter-latency MS]\n"
    "Opens a pseudo-terminal serving simulated modules at the addresses in LIST (default 1-8,\n"
    "e.g. 1,3,5-9), prints {\"port\": PATH, ...} and runs until interrupted.\n"
    "  --link PATH      also make PATH a symbolic link to the pseudo-terminal\n"
    "  --baud B         line speed (default 9600): each answer's bytes arrive one by one, 10 bits\n"
    "                   each, as a module sends them\n"
    "  --no-pace        answer at once instead of at the line speed\n"
    "  --plain-reply    modules answer the live-measurement query with 0x83 (the record alone) instead\n"
    "                   of 0x92 (record and serial number, as the built-in bus SIM answers): parallel\n"
    "                   polling stores only 0x92 answers, so bmsctl poll reports such modules as lost\n"
    "  --serial-reply   answer with 0x92 (the default; kept for scripts that name it)\n"
    "  --faults MIX     line faults drawn for every answer, as NAME=RATE items (rates 0..1 per answer)\n"
    "                   separated by commas; \"mixed\" stands for all of them at once. Answers stay valid\n"
    "                   under split (2..6 pieces up to 10 ms apart), noise (up to 48 stray bytes with\n"
    "                   false 0x55 0xAA markers before the answer) and delayed (up to 30 ms); they are\n"
    "                   spoiled by bad-checksum, bogus-length (0, 1 or 65535), other-address (another\n"
    "                   module's), late (held back until the next request arrives, so after the tool\n"
    "                   has given up on it) and truncated (the rest never comes), at most one each.\n"
    "                   e.g. --faults mixed,late=0.05\n"
    "  --seed N         seed of the modules' values and of the faults (default 1)\n"
    "  --journal FILE   one JSON line per answer sent: {n, address, reply, valid, masked, damage, pieces,\n"
    "                   noise, delay, frame (as made), wire (the bytes sent for it, noise included)};\n"
    "                   masked: the noise holds a whole false frame (right checksum, accepted command\n"
    "                   and length) overlapping the answer, so the bytes cannot tell which is real.\n"
    "                   Every live-measurement answer carries its n in the Others word, so a stored\n"
    "                   record can be traced to the answer it came from\n"
    "  --adapter-latency MS  behave as a USB adapter with a latency timer of MS ms: each answer is\n"
    "                   handed on in packets of 62 bytes as they fill, and its tail MS ms after its\n"
    "                   last byte (16 is an FTDI adapter's default, 1 in low-latency mode)\n";

namespace {

// The mix "mixed" stands for: valid-keeping faults on about a third of the answers, and one answer
// in ten spoiled, evenly over the five kinds of damage.
constexpr double kMixedRate = 0.3;
constexpr double kMixedDamage = 0.1;

// The reply code is the frame's fifth byte, or 0 when the frame has four bytes or fewer. frame and
// wire are hex lines with their surrounding whitespace trimmed.
QJsonObject journalLine(const sim::Bus::SentAnswer& sent) {
  return QJsonObject{{"n", static_cast<qint64>(sent.number)},
                     {"address", sent.address},
                     {"reply", hexCode(sent.frame.size() > 4 ? sent.frame[4] : 0)},
                     {"valid", sent.valid},
                     {"masked", sent.masked},
                     {"damage", QString::fromLatin1(sim::damageName(sent.plan.damage).data())},
                     {"pieces", sent.plan.pieces},
                     {"noise", static_cast<qint64>(sent.plan.noiseBytes)},
                     {"delay", sent.plan.delayMs},
                     {"frame", QString::fromStdString(link::hexLine(sent.frame)).trimmed()},
                     {"wire", QString::fromStdString(link::hexLine(sent.wire)).trimmed()}};
}

} // namespace

// Items are read left to right into one mix, so later items win. "mixed,late=0.05" sets every rate
// from mixed and then changes only late, while "late=0.05,mixed" loses the late rate because mixed
// replaces the whole mix.
sim::FaultMix parseFaultMix(const std::string& text) {
  sim::FaultMix mix;
  // Maps each item name to the FaultMix member it sets, as a pointer to member.
  const std::map<std::string, double sim::FaultMix::*> rates = {
      {"split", &sim::FaultMix::split},
      {"noise", &sim::FaultMix::noise},
      {"delayed", &sim::FaultMix::delayed},
      {"bad-checksum", &sim::FaultMix::badChecksum},
      {"bogus-length", &sim::FaultMix::bogusLength},
      {"other-address", &sim::FaultMix::otherAddress},
      {"late", &sim::FaultMix::late},
      {"truncated", &sim::FaultMix::truncated}};
  std::stringstream items(text);
  std::string item;
  // An empty text yields no items, so the default-constructed mix is returned.
  while (std::getline(items, item, ',')) {
    if (item == "mixed") {
      mix = sim::FaultMix::mixed(kMixedRate, kMixedDamage);
      continue;
    }
    const std::size_t eq = item.find('=');
    // An item without '=' or with an unknown name finds no rate and is rejected below.
    const auto rate = eq == std::string::npos ? rates.end() : rates.find(item.substr(0, eq));
    double value = -1;
    if (rate != rates.end()) {
      std::istringstream number(item.substr(eq + 1));
      // The number must use up the rest of the item. "0.5x" stops before the x, eof is not
      // reached, and the value goes back to -1. An empty rate fails to read and is rejected the
      // same way.
      number >> value;
      if (!number.eof() || number.fail()) value = -1;
    }
    // Unknown names, unreadable numbers and rates outside 0..1 share one message; "late=2",
    // "split=" and "foo=0.1" all end here.
    if (rate == rates.end() || value < 0 || value > 1)
      throw UsageError("--faults takes mixed or NAME=RATE items (rates 0..1) among split, noise, delayed, "
                       "bad-checksum, bogus-length, other-address, late, truncated; not \"" + item + "\"");
    // Writes the checked value into the member that the name chose.
    mix.*(rate->second) = value;
  }
  // Checked after all items: the damage rate of the whole mix must not exceed 1, even when every
  // item passed on its own.
  if (mix.damageRate() > 1) throw UsageError("--faults: the damage rates add up to more than 1");
  return mix;
}

int simCommand(const Arguments& a, std::ostream& out) {
  a.allowOnly({"help", "modules", "baud", "link", "no-pace", "serial-reply", "plain-reply", "faults", "seed", "journal",
               "adapter-latency"});
  // Naming both reply options is refused; naming neither gives the 0x92 reply.
  if (a.has("plain-reply") && a.has("serial-reply")) throw UsageError("--plain-reply and --serial-reply exclude each other");
  // Without --modules, addresses 1 to 8 are simulated. A list that parses to nothing, or to more
  // than 64 addresses, is refused.
  const std::vector<int> addresses = parseAddressList(a.option("modules").value_or("1-8"));
  if (addresses.empty() || addresses.size() > 64) throw UsageError("a simulated bus holds 1 to 64 modules");
  // The baud rate is bounded to 1..4000000, and the seed to the full unsigned 32-bit range.
  const int baud = static_cast<int>(a.number("baud", 9600, 1, 4000000));
  const auto seed = static_cast<std::uint32_t>(a.number("seed", 1, 0, 0xFFFFFFFF));
  // Without --faults the text is empty, so the mix has no items.
  const sim::FaultMix mix = parseFaultMix(a.option("faults").value_or(""));
  auto configs = sim::Bus::defaultModules(addresses);
  // As the built-in bus "SIM": answers that parallel polling stores, unless asked otherwise.
  for (sim::ModuleConfig& m : configs) m.serialReply = !a.has("plain-reply");
  sim::Bus bus(std::move(configs), seed);
  bus.setFaultMix(mix);

  std::ofstream journal;
  if (const auto file = a.option("journal")) {
    journal.open(*file, std::ios::out | std::ios::trunc);
    if (!journal) throw UsageError("could not write the journal " + *file);
    // Stamping is turned on only together with a journal, so the answers carry the numbers that
    // the journal lines record.
    bus.stampAnswers = true;
    // The lambda holds a reference to journal, which lives in this function until run returns.
    // Each line is flushed at once, so the file holds every answer written up to that moment.
    bus.journal = [&journal](const sim::Bus::SentAnswer& sent) {
      std::ostringstream line;
      printJson(line, journalLine(sent));
      journal << line.str() << std::flush;
    };
  }

  // Paced answers stream byte by byte at the line speed, as a module sends them.
  sim::PtyServer server(bus, baud, a.has("no-pace") ? sim::Pacing::Immediate : sim::Pacing::Streamed);
  if (a.has("adapter-latency")) {
    // The latency setting is checked against --no-pace before it is applied, and its value must
    // lie in 0..255.
    if (a.has("no-pace")) throw UsageError("--adapter-latency models a paced line; it excludes --no-pace");
    server.setAdapterLatency(static_cast<int>(a.number("adapter-latency", 16, 0, 255)));
  }
  QJsonObject o{{"port", QString::fromStdString(server.path())}, {"baud", baud}};
  if (const auto link = a.option("link")) {
    // A link that cannot be created aborts with a usage error before anything is printed.
    if (!server.linkTo(*link)) throw UsageError("could not create the link " + *link);
    o["link"] = QString::fromStdString(*link);
  }
  QJsonArray modules;
  for (int m : addresses) modules.append(m);
  o["modules"] = modules;
  printJson(out, o);
  // Flushed before run blocks, so a reader sees the port line at once.
  out.flush();
  // Created just before the server runs, whose loop ends once this flag is set.
  const StopSignals stopSignals;
  server.run(stopSignals.flag());
  return kExitOk;
}

} // namespace bms::cli

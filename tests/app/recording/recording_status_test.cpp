// The status file and the diagnostic trace beside it.

#include "app/recording/recording_status.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/core/json_files.h"
#include "platform/process.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Checks the segmented-recording status JSON file and the diagnostic trace written beside it as
// recording-diagnostic.jsonl. The helpers read that trace back one JSON record per line, and
// return an empty list when the file is absent, since the stream then yields no lines. The tests
// cover the status members and phase lines, then the traced reads and writes once the trace hooks
// are installed, then the size cap that keeps the trace from growing past
// kRecordingDiagnosticLimit.
std::vector<json> traceLines(const fs::path& folder) {
    std::vector<json> lines;
    std::ifstream in(folder / "recording-diagnostic.jsonl");
    std::string line;
    while (std::getline(in, line)) lines.push_back(json::parse(line));
    return lines;
}

// Only the event member of each record, in file order, for comparing sequences.
std::vector<std::string> events(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& line : traceLines(folder)) out.push_back(line["event"]);
    return out;
}

}  // namespace

// One status write fills all members from the context plus the state word, detail, segment count
// and remaining milliseconds; a trace line is added only when the state word changes.
TEST(RecordingStatus, WritesTheTenMembersAndTracesEachChangeOfWord) {
    testsupport::TempDir dir;
    const fs::path statusPath = dir.path() / "segmented-recording-status.json";
    std::string lastState;
    std::unique_ptr<tovask::materials::NamingJournal> journal;
    const fs::path currentFile = "/records/a.mp4";
    const std::string warning = "注意";
    const json completed = json::array({"/records/old.mp4"});
    // The context takes the remembered last state, the target path, an empty naming journal and
    // the current file, warning and completed list; the journal and inventory members are expected
    // as empty strings below.
    tovask::RecordingStatusContext context{lastState, statusPath, journal, currentFile, warning, completed};

    // Remaining time of 1 ms shows as 1 second, so a partial second is not dropped to zero.
    tovask::writeRecordingStatus(context, "recording", "分段录制运行中", 1, 1);
    const json status = tovask::readJsonFile(statusPath);
    EXPECT_EQ(status, (json{{"completedFiles", completed},
                            {"creationTime", platform::currentProcessCreationTime()},
                            {"currentFile", "/records/a.mp4"},
                            {"detail", "分段录制运行中"},
                            {"inventoryFile", ""},
                            {"materialWarning", "注意"},
                            {"namingJournal", ""},
                            {"pid", platform::currentProcessId()},
                            {"remainingSeconds", 1},
                            {"segments", 1},
                            {"state", "recording"}}));
    // The status file ends with a line feed.
    EXPECT_EQ(testsupport::readFile(statusPath).back(), '\n');

    // 300000 ms reads as 300 seconds.
    tovask::writeRecordingStatus(context, "recording", "分段录制运行中", 1, 300000);
    EXPECT_EQ(tovask::readJsonFile(statusPath)["remainingSeconds"], 300);
    // In the saving state the remaining seconds are zero although 5000 ms were passed.
    tovask::writeRecordingStatus(context, "saving", "x", 1, 5000);
    EXPECT_EQ(tovask::readJsonFile(statusPath)["remainingSeconds"], 0);

    // Without the core's hooks only the phase lines appear: one per change of word.
    const auto lines = traceLines(dir.path());
    // Three writes but only two lines, because the second write repeats the word recording.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["event"], "recording_phase");
    EXPECT_EQ(lines[0]["phase"], "recording");
    EXPECT_EQ(lines[1]["phase"], "saving");
    for (const char* member : {"at_utc", "pid", "tid", "tick_ms", "clock_ticks", "clock_frequency", "target_name"})
        EXPECT_TRUE(lines[0].contains(member)) << member;
    EXPECT_EQ(lines[0]["target_name"], "segmented-recording-status.json");
    EXPECT_EQ(lines[0]["at_utc"].get<std::string>().back(), 'Z');
    // at_utc is a UTC time of 24 characters ending in Z.
    EXPECT_EQ(lines[0]["at_utc"].get<std::string>().size(), 24u);
}

// With the status trace installed, only reads and writes of a file named exactly
// segmented-recording-status.json add begin/end or exception events.
TEST(RecordingStatus, ReadsAndWritesOfTheStatusFileAreTracedAndNothingElse) {
    testsupport::TempDir dir;
    // Installs the hooks for the rest of this test; they are cleared before the checks.
    tovask::installRecordingStatusTrace();
    const fs::path statusPath = dir.path() / "segmented-recording-status.json";
    // The first read of a missing file throws, which is traced as status_read_exception after
    // status_read_begin.
    EXPECT_THROW(tovask::readJsonFile(statusPath), std::runtime_error);
    tovask::writeJsonFile(statusPath, json{{"state", "waiting"}});
    tovask::readJsonFile(statusPath);
    // A name that differs only in letter case is not traced, and neither is an unrelated file.
    tovask::writeJsonFile(dir.path() / "Segmented-Recording-Status.json", json::object());
    tovask::writeJsonFile(dir.path() / "other.json", json::object());

    // A folder that cannot be made: the failure is traced before the error.
    testsupport::writeFile(dir.path() / "blocked", "");
    // A plain file named blocked sits where the parent folder would be, so the write cannot create
    // its folder and throws.
    EXPECT_ANY_THROW(tovask::writeJsonFile(dir.path() / "blocked" / "segmented-recording-status.json", json{}));
    // Removing the hooks keeps later tests from tracing their JSON files.
    tovask::setFileTraceHooks({});

    EXPECT_EQ(events(dir.path()),
              (std::vector<std::string>{"status_read_begin", "status_read_exception", "status_write_begin",
                                        "status_write_end", "status_read_begin", "status_read_end"}));
    // The third record, status_write_begin, reports the byte count of the serialized document
    // about to be written.
    EXPECT_EQ(traceLines(dir.path())[2]["byte_count"], tovask::serializeJson(json{{"state", "waiting"}}).size());
}

// The trace refuses a line that would take the file past kRecordingDiagnosticLimit, and drops any
// single line longer than 4096 bytes.
TEST(RecordingStatus, TheTraceStopsAtItsCapAndDropsLongLines) {
    testsupport::TempDir dir;
    const fs::path target = dir.path() / "segmented-recording-status.json";
    const fs::path trace = dir.path() / "recording-diagnostic.jsonl";
    // Works out the pad by writing the probe once with an empty pad, measuring the line and
    // deleting the trace; each added ASCII p then adds one byte.
    const auto lineOf = [&](size_t size) {
        // A record whose line (with the common members and the line feed) has exactly `size` bytes.
        json probe = {{"event", "x"}, {"pad", ""}};
        tovask::appendRecordingDiagnostic(target, probe);
        const std::string written = testsupport::readFile(trace);
        fs::remove(trace);
        probe["pad"] = std::string(size - written.size(), 'p');
        return probe;
    };
    // Prefills the trace with startSize bytes, appends one record and reports whether the file got
    // bigger, then deletes it for the next probe.
    const auto grew = [&](uintmax_t startSize, const json& record) {
        { std::ofstream(trace, std::ios::binary) << std::string(startSize, 'x'); }
        tovask::appendRecordingDiagnostic(target, record);
        const bool grown = fs::file_size(trace) > startSize;
        fs::remove(trace);
        return grown;
    };
    // The common members alone take about 250 bytes.
    const json line = lineOf(400);
    // With a 400-byte line, a start 400 bytes under the limit ends exactly at the limit and is
    // written; 399 under would end 1 byte over and is refused, as are starts 8 bytes under and at
    // the limit.
    EXPECT_FALSE(grew(tovask::kRecordingDiagnosticLimit - 8, line));
    EXPECT_FALSE(grew(tovask::kRecordingDiagnosticLimit - 399, line));
    EXPECT_TRUE(grew(tovask::kRecordingDiagnosticLimit - 400, line));
    EXPECT_TRUE(grew(tovask::kRecordingDiagnosticLimit - 600, line));
    EXPECT_FALSE(grew(tovask::kRecordingDiagnosticLimit, line));
    // On an empty trace a 4096-byte line is written but a 4097-byte line is dropped.
    EXPECT_TRUE(grew(0, lineOf(4096)));
    EXPECT_FALSE(grew(0, lineOf(4097)));
}

// Stand-in for Webcast Mate's media service: serves the pipe
// "\\.\pipe\mate-mediasdk-pipe" under the executable name MediaSDK_Server.exe,
// answers invoke requests from a small scriptable state, injects scripted
// faults and logs every request as one JSON line. See README.md beside this file.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/console_stop.h"
#include "platform/files.h"
#include "platform/pipe.h"
#include "platform/process.h"
#include "platform/strings.h"
#include "tools/common/tool_arguments.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

using toolargs::option;

namespace {

// Prefix of every message in both directions. A message runs from one marker up to the next
// marker, or to the end of the bytes received.
constexpr std::string_view kMarker = "#socketWrite";
// The pipe served when --pipe is not given.
constexpr std::string_view kDefaultPipe = "\\\\.\\pipe\\mate-mediasdk-pipe";
// The two invoke channels. Service::handle sends kPbCall requests to serviceCall and every other
// channel to rendererCall.
constexpr std::string_view kPbCall = "MEDIASDK_PBCALL_FROM_RENDERER_ASYNC";
constexpr std::string_view kRendererCall = "MEDIASDK_CALL_FROM_RENDERER_ASYNC";
// Refusal codes. GetActiveStatistic uses kInactiveCode when nothing is recording, bad parameters
// get kInvalidArgCode, and unknown PBCALL operations get kNotImplementedCode. kFailCode is a
// fault's default errorCode.
constexpr int64_t kInactiveCode = 0x8042FFFF;
constexpr int64_t kInvalidArgCode = 0x80070057;
constexpr int64_t kNotImplementedCode = 0x80004001;
constexpr int64_t kFailCode = 0x80004005;

// Cleared by the console stop handler. The accept loop and every connection's read loop poll it,
// so both end within their timeouts.
std::atomic<bool> gRunning{true};

// Appends one JSON object per line to the --log file, shared by all connection threads.
class RequestLog {
public:
    // With an empty path nothing is opened; write still numbers lines but writes nothing.
    explicit RequestLog(const std::string& path) {
        if (!path.empty()) m_out.open(platform::pathFromUtf8(path), std::ios::binary | std::ios::app);
    }
    // The mutex covers both the sequence number and the write, so seq values appear in file order
    // with no gaps. The replace handler substitutes invalid UTF-8 in logged params instead of
    // throwing, and each line is flushed so it survives an abrupt exit.
    void write(json line) {
        std::lock_guard lock(m_mutex);
        line["seq"] = ++m_seq;
        line["timeMs"] = platform::wallClockMs();
        if (m_out.is_open()) {
            m_out << line.dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
            m_out.flush();
        }
    }

private:
    std::mutex m_mutex;
    std::ofstream m_out;
    uint64_t m_seq = 0;
};

// One scripted fault, matched by operation and, for CANVAS_CALL, by the exact path array. matched
// and applied are counters that reset whenever the script is reloaded.
struct Fault {
    std::string operation;     // PBCALL name or renderer call name; empty matches all
    std::optional<json> path;  // for CANVAS_CALL
    std::string action;        // see README.md
    uint32_t delayMs = 0;
    int64_t skip = 0;    // matches to let through first
    int64_t times = -1;  // applications; -1 without limit
    int64_t errorCode = kFailCode;
    int exitCode = 3;
    json result;  // "result": the answer's value
    int64_t matched = 0;
    int64_t applied = 0;
};

struct Request {
    std::string channel;
    std::string callId;
    std::string operation;
    json params;  // PBCALL "param", or the renderer call's argument array
    json canvas;  // the CANVAS_CALL object, when it is one
};

// What the service answers: either data for an "invoke-res" or an error member.
struct Answer {
    json data;
    std::optional<json> error;
};

class Service {
public:
    // The constructor loads the script once and writes the initial state file before any client
    // connects.
    Service(std::string scriptPath, std::string statePath)
        : m_scriptPath(std::move(scriptPath)), m_statePath(std::move(statePath)) {
        reloadIfChanged();
        saveState();
    }

    // Re-reads the script when its text changed: tests change the companion mid-run this way.
    void reloadIfChanged() {
        // A missing file, unchanged text, or text that does not parse to an object leaves the
        // current script in force. Unparsable text is not remembered, so it is parsed again on
        // every request until it changes.
        if (m_scriptPath.empty()) return;
        std::ifstream in(platform::pathFromUtf8(m_scriptPath), std::ios::binary);
        if (!in) return;
        std::stringstream text;
        text << in.rdbuf();
        if (text.str() == m_scriptText) return;
        json script = json::parse(text.str(), nullptr, false);
        if (!script.is_object()) return;
        m_scriptText = text.str();
        m_video = script.value("video", json::object());
        m_keepVideo = script.value("keepVideoParameters", false);
        m_recordCloseDelayMs = script.value("recordCloseDelayMs", uint64_t{0});
        m_renderer = script.value("renderer", json::object());
        m_apply = script.value("apply", json::object());
        m_canvasScene = script.value("canvasScene", json{{"scenes", json::array()}});
        m_faults.clear();
        // Faults are rebuilt in script order, which is the order takeFault tries them in.
        for (const json& f : script.value("faults", json::array())) {
            Fault fault;
            fault.operation = f.value("operation", "");
            if (f.contains("path")) fault.path = f["path"];
            fault.action = f.value("action", "");
            fault.delayMs = f.value("delayMs", 0u);
            fault.skip = f.value("skip", int64_t{0});
            fault.times = f.value("times", int64_t{-1});
            fault.errorCode = f.value("errorCode", kFailCode);
            fault.exitCode = f.value("exitCode", 3);
            fault.result = f.value("result", json());
            m_faults.push_back(std::move(fault));
        }
    }

    // Returns a copy of the first fault that applies, or nullopt. matched counts every
    // filter-passing request, even ones past the limit. With skip 1 and times 2, the first
    // matching request passes, the next two get the fault, and later ones pass. A fault that
    // passes a request lets later faults in the list be tried.
    std::optional<Fault> takeFault(const Request& request) {
        for (Fault& fault : m_faults) {
            if (!fault.operation.empty() && fault.operation != request.operation) continue;
            // A path fault never matches a request that has no CANVAS_CALL object.
            if (fault.path && (!request.canvas.is_object() || request.canvas.value("path", json()) != *fault.path)) {
                continue;
            }
            if (fault.matched++ < fault.skip) continue;
            if (fault.times >= 0 && fault.applied >= fault.times) continue;
            ++fault.applied;
            return fault;
        }
        return std::nullopt;
    }

    // Called before every request: the file grows while recording and is
    // closed once the close delay after a stop has passed.
    void tickRecordFile() {
        // Only the file opened by startRecord is touched. The close happens at the first request
        // after the delay, not at the moment the delay ends.
        if (!m_recordStream.is_open()) return;
        if (m_recording) {
            m_recordStream << "frame";
            m_recordStream.flush();
        } else if (platform::tickCountMs() >= m_closeAtMs) {
            closeRecordFile();
        }
    }

    void closeRecordFile() {
        if (m_recordStream.is_open()) m_recordStream.close();
    }

    // The state file is rewritten after every answered request, including refused ones.
    Answer handle(const Request& request) {
        Answer answer = request.channel == kPbCall ? serviceCall(request) : rendererCall(request);
        saveState();
        return answer;
    }

private:
    // PBCALL answers wrap the result under "deserializedData" with ok true. A refusal instead puts
    // the code and message under "error" inside data, not as the reply's error member.
    static Answer ok(json result) { return {{{"ok", true}, {"deserializedData", std::move(result)}}, std::nullopt}; }
    static Answer refused(int64_t code, const std::string& message) {
        return {{{"ok", false}, {"error", {{"errorCode", code}, {"message", message}}}}, std::nullopt};
    }

    Answer serviceCall(const Request& request) {
        const json& p = request.params;
        const std::string& op = request.operation;
        if (op == "msapi.GetVideoParameter") {
            // Video entries are keyed by the decimal text of ioIndex, so ioIndex 0 looks up "0". A
            // missing ioIndex becomes "-1".
            const std::string index = std::to_string(p.value("ioIndex", -1));
            if (!m_video.contains(index)) return refused(kInvalidArgCode, "no such ioIndex");
            return ok({{"video", m_video[index]}});
        }
        if (op == "msapi.SetVideoParameter") {
            // ioIndex and video are arrays, and only their first elements are used.
            if (!p.value("ioIndex", json()).is_array() || !p.value("video", json()).is_array()) {
                return refused(kInvalidArgCode, "ioIndex and video must be arrays");
            }
            const std::string index = std::to_string(p["ioIndex"].at(0).get<int>());
            if (!m_video.contains(index)) return refused(kInvalidArgCode, "no such ioIndex");
            // With keepVideoParameters the call succeeds but the stored parameters stay as
            // scripted.
            if (!m_keepVideo) m_video[index] = p["video"].at(0);
            return ok(json::object());
        }
        if (op == "msapi.SpoutOutput.StartSpoutOutputStream") {
            const std::string name = p.value("spoutName", "");
            const int track = p.value("inputTrack", -1);
            // A start needs a non-empty name and an inputTrack that is a known video key. Starting
            // an existing name replaces its entry.
            if (name.empty() || !m_video.contains(std::to_string(track))) return refused(kInvalidArgCode, "bad start");
            m_spoutOutputs[name] = {{"fps", p.value("fps", 0)}, {"inputTrack", track}};
            return ok({{"spoutName", name}});
        }
        if (op == "msapi.SpoutOutput.UpdateSpoutOutputStream") {
            const std::string name = p.value("spoutName", "");
            if (!m_spoutOutputs.contains(name)) return refused(kInvalidArgCode, "no such Spout output");
            // An update does not check newInputTrack against the video keys.
            m_spoutOutputs[name] = {{"fps", p.value("fps", 0)}, {"inputTrack", p.value("newInputTrack", -1)}};
            return ok(json::object());
        }
        if (op == "msapi.SpoutOutput.StopSpoutOutputStream") {
            const std::string name = p.value("spoutName", "");
            if (m_spoutOutputs.erase(name) == 0) return refused(kInvalidArgCode, "no such Spout output");
            return ok(json::object());
        }
        if (op == "msapi.GetActiveStatistic") {
            // Succeeds only for the "recording_output" stream while recording.
            if (p.value("streamId", "") != "recording_output" || !m_recording) {
                return refused(kInactiveCode, "stream not active");
            }
            return ok({{"streamId", "recording_output"}, {"viewIndex", p.value("viewIndex", 0)}, {"active", true}});
        }
        return refused(kNotImplementedCode, "unknown operation");
    }

    json recordStreamInfo() const {
        // After stopRecord this answers null, though m_recordFile keeps the last name for the
        // state file.
        if (!m_recording) return nullptr;
        return {{"file", m_recordFile}, {"id", "recording_output"}};
    }

    // A scripted apply "getSettings" wins. Otherwise the value is renderer.sourceStore.settings,
    // and it is null when either level is missing.
    json settings() const {
        if (m_apply.contains("getSettings")) return m_apply["getSettings"];
        const json* node = &m_renderer;
        for (const char* key : {"sourceStore", "settings"}) {
            if (!node->is_object() || !node->contains(key)) return nullptr;
            node = &(*node)[key];
        }
        return *node;
    }

    Answer rendererCall(const Request& request) {
        const std::string& op = request.operation;
        if (op == "CANVAS_CALL") {
            const json& call = request.canvas;
            // Parts are joined with dots, so ["videoCoder", "getStreamInfo"] becomes
            // "videoCoder.getStreamInfo". APPLY looks the joined name up in apply first, then in
            // the built-in names.
            if (!call.is_object() || !call.value("path", json()).is_array()) {
                return {nullptr, json{{"message", "bad CANVAS_CALL"}}};
            }
            std::string joined;
            for (const json& part : call["path"]) joined += (joined.empty() ? "" : ".") + part.get<std::string>();
            if (call.value("type", "") == "APPLY") {
                if (m_apply.contains(joined)) return {m_apply[joined], std::nullopt};
                if (joined == "getSettings") return {settings(), std::nullopt};
                if (joined == "getStreamInfo" || joined == "videoCoder.getStreamInfo") {
                    return {recordStreamInfo(), std::nullopt};
                }
                return {nullptr, json{{"message", "unknown APPLY " + joined}}};
            }
            // Any other type walks the renderer object one path part at a time. A missing key
            // answers null data with no error.
            const json* node = &m_renderer;
            for (const json& part : call["path"]) {
                if (!node->is_object() || !node->contains(part.get<std::string>())) return {nullptr, std::nullopt};
                node = &(*node)[part.get<std::string>()];
            }
            return {*node, std::nullopt};
        }
        if (op == "getCanvasScene") return {m_canvasScene, std::nullopt};
        if (op == "startRecord") {
            const json s = settings();
            // Without settings, files go nowhere and the format is mp4.
            const std::string folder = s.is_object() ? s.value("recordFolder", "") : "";
            const std::string format = s.is_object() ? s.value("videoSaveFormat", "mp4") : "mp4";
            m_recording = true;
            // The counter only advances when there is a folder, so names run sim-record-1,
            // sim-record-2 and so on.
            m_recordFile =
                folder.empty()
                    ? ""
                    : (fs::path(folder) / ("sim-record-" + std::to_string(++m_recordCount) + "." + format)).string();
            // A still-open earlier file is closed first. A new one is opened only if the folder
            // exists, and it starts with "rec".
            closeRecordFile();
            if (!m_recordFile.empty() && fs::is_directory(folder)) {
                m_recordStream.open(platform::pathFromUtf8(m_recordFile), std::ios::binary);
                m_recordStream << "rec";
                m_recordStream.flush();
            }
            return {nullptr, std::nullopt};
        }
        if (op == "stopRecord") {
            // recordCloseDelayMs keeps the file open after the stop, while tickRecordFile stops
            // adding frames.
            m_recording = false;
            // The recorder finishes its file a little after the stop, as a real one does.
            m_closeAtMs = platform::tickCountMs() + m_recordCloseDelayMs;
            return {nullptr, std::nullopt};
        }
        return {nullptr, json{{"message", "unknown call " + op}}};
    }

    void saveState() const {
        if (m_statePath.empty()) return;
        const json state = {{"video", m_video},
                            {"spoutOutputs", m_spoutOutputs},
                            {"recording", m_recording},
                            {"recordFile", m_recordFile}};
        // A failure to write the state file is swallowed, and the request is still answered.
        try {
            platform::replaceFileContents(platform::pathFromUtf8(m_statePath), state.dump(2) + "\n");
        } catch (const std::exception&) {
        }
    }

    std::string m_scriptPath;
    std::string m_statePath;
    std::string m_scriptText;
    json m_video = json::object();
    bool m_keepVideo = false;
    json m_renderer = json::object();
    json m_apply = json::object();
    json m_canvasScene;
    std::vector<Fault> m_faults;
    json m_spoutOutputs = json::object();
    bool m_recording = false;
    std::string m_recordFile;
    std::ofstream m_recordStream;
    uint64_t m_closeAtMs = 0;
    uint64_t m_recordCloseDelayMs = 0;
    int m_recordCount = 0;
};

// nullopt for anything that is not an invoke. An invoke on another channel, or with an unexpected
// data shape, still returns a request with an empty operation, which rendererCall answers as an
// unknown call.
std::optional<Request> parseRequest(const json& message) {
    if (!message.is_object() || message.value("type", json()) != "invoke") return std::nullopt;
    Request request;
    request.channel = message.value("channel", "");
    request.callId = message.value("callId", "");
    const json data = message.value("data", json());
    // PBCALL data is an array whose first object carries requestHeader.name and param.
    if (request.channel == kPbCall && data.is_array() && !data.empty() && data[0].is_object()) {
        const json& header = data[0].value("requestHeader", json::object());
        request.operation = header.is_object() ? header.value("name", "") : "";
        request.params = data[0].value("param", json());
    } else if (request.channel == kRendererCall && data.is_array() && data.size() == 2 && data[0].is_string()) {
        request.operation = data[0].get<std::string>();
        request.params = data[1];
        if (request.operation == "CANVAS_CALL" && data[1].is_array() && !data[1].empty()) request.canvas = data[1][0];
    }
    return request;
}

class Connection {
public:
    Connection(platform::PipeConnection pipe, int id, Service& service, std::mutex& serviceMutex, RequestLog& log)
        : m_pipe(std::move(pipe)), m_id(id), m_service(service), m_serviceMutex(serviceMutex), m_log(log) {}

    void run() {
        m_log.write({{"event", "connected"}, {"connection", m_id}, {"clientPid", m_pipe.peerProcessId()}});
        std::vector<char> buffer(65536);
        while (gRunning) {
            // The 200 ms read timeout is what lets the loop notice gRunning going false. A read
            // error or a closed pipe ends the connection.
            const platform::IoResult r = m_pipe.read(buffer.data(), buffer.size(), 200);
            if (r.status == platform::IoStatus::Timeout) continue;
            if (r.status != platform::IoStatus::Ok) break;
            m_pending.append(buffer.data(), r.bytes);
            if (!drain()) break;
        }
        m_log.write({{"event", "disconnected"}, {"connection", m_id}});
    }

private:
    // Handles every complete message; false when the connection is to end.
    bool drain() {
        while (true) {
            const std::size_t m = m_pending.find(kMarker);
            if (m == std::string::npos) {
                // Keep a tail that may be the start of the next marker.
                if (m_pending.size() >= kMarker.size()) m_pending.erase(0, m_pending.size() - (kMarker.size() - 1));
                return true;
            }
            // A next marker bounds the body. Without one, the body is everything received so far.
            const std::size_t n = m_pending.find(kMarker, m + kMarker.size());
            const std::string body =
                m_pending.substr(m + kMarker.size(), n == std::string::npos ? n : n - m - kMarker.size());
            json message = json::parse(body, nullptr, false);
            if (message.is_discarded()) {
                // A body that does not parse and has no following marker may be incomplete, so it
                // waits for more bytes. With a following marker it is logged as unparsable and
                // skipped up to that marker.
                if (n == std::string::npos) return true;  // still arriving
                m_log.write({{"event", "unparsable"}, {"connection", m_id}, {"bytes", body.size()}});
                m_pending.erase(0, n);
                continue;
            }
            // A parsed final body consumes all of the pending bytes.
            m_pending.erase(0, n == std::string::npos ? m_pending.size() : n);
            if (!handle(message)) return false;
        }
    }

    bool send(const std::string& bytes) {
        // Writes wait up to 6000 ms. Any status other than Ok ends the connection.
        return m_pipe.write(bytes.data(), bytes.size(), 6000).status == platform::IoStatus::Ok;
    }

    static std::string frame(const json& message) { return std::string(kMarker) + message.dump(); }

    bool handle(const json& message) {
        const auto request = parseRequest(message);
        if (!request) {
            m_log.write({{"event", "ignored"}, {"connection", m_id}, {"message", message}});
            return true;
        }
        std::optional<Fault> fault;
        Answer answer;
        {
            // One lock covers reload, tick, fault choice and handling, so requests from all
            // connections see the script and state in a single order.
            std::lock_guard lock(m_serviceMutex);
            m_service.reloadIfChanged();
            m_service.tickRecordFile();
            fault = m_service.takeFault(*request);
            // The real answer is computed only when there is no fault, or for faults that only
            // change delivery. The other faults leave the state and state file untouched.
            const bool handled = !fault || fault->action == "late" || fault->action == "unrelated" ||
                                 fault->action == "split" || fault->action == "garbage";
            if (handled) answer = m_service.handle(*request);
        }
        json line = {{"event", "request"},
                     {"connection", m_id},
                     {"channel", request->channel},
                     {"callId", request->callId},
                     {"operation", request->operation},
                     {"params", request->params}};
        // The request is logged before any reply is sent, so even "exit" and "drop" leave their
        // line.
        if (fault) line["fault"] = fault->action;
        m_log.write(line);

        json reply = {{"callId", request->callId}, {"type", "invoke-res"}, {"data", answer.data}};
        if (answer.error) reply["error"] = *answer.error;
        // Without a fault the reply carries the handled data, plus its error member when the
        // renderer call had one.
        if (!fault) return send(frame(reply));

        const std::string& action = fault->action;
        // "no-answer" keeps the connection open without replying, "drop" closes it, and "exit"
        // ends the process at once with exitCode, running no destructors.
        if (action == "no-answer") return true;
        if (action == "drop") return false;
        if (action == "exit") std::_Exit(fault->exitCode);
        if (action == "error") {
            // A scripted "error" replaces data with a reply-level error member.
            reply.erase("data");
            reply["error"] = {{"code", fault->errorCode}, {"message", "scripted error"}};
            return send(frame(reply));
        }
        if (action == "refuse") {
            // "refuse" answers in the PBCALL refusal shape whatever the channel.
            reply["data"] = {{"ok", false}, {"error", {{"errorCode", fault->errorCode}}}};
            return send(frame(reply));
        }
        if (action == "result") {
            // "result" wraps the scripted value like ok() on the PBCALL channel and sends it bare
            // on the renderer channel.
            reply["data"] =
                request->channel == kPbCall ? json{{"ok", true}, {"deserializedData", fault->result}} : fault->result;
            return send(frame(reply));
        }
        if (action == "late") {
            std::this_thread::sleep_for(std::chrono::milliseconds(fault->delayMs));
            return send(frame(reply));
        }
        if (action == "unrelated") {
            // The real reply comes last, preceded by the same reply under another callId and an
            // unrelated event message.
            json other = reply;
            other["callId"] = "00000000-0000-0000-0000-000000000000";
            const json event = {{"type", "event"}, {"name", "sceneChanged"}};
            return send(frame(other) + frame(event) + frame(reply));
        }
        if (action == "garbage") return send("\r\nnoise" + frame(reply));
        if (action == "split") {
            const std::string bytes = frame(reply);
            // The two halves are at least 50 ms apart, or delayMs apart when that is longer.
            const std::size_t half = bytes.size() / 2;
            if (!send(bytes.substr(0, half))) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(std::max<uint32_t>(fault->delayMs, 50)));
            return send(bytes.substr(half));
        }
        return send(frame(reply));
    }

    platform::PipeConnection m_pipe;
    int m_id;
    Service& m_service;
    std::mutex& m_serviceMutex;
    RequestLog& m_log;
    std::string m_pending;
};

}  // namespace

int main(int argc, char** argv) {
    const std::string pipeName = option(argc, argv, "--pipe", std::string(kDefaultPipe));
    RequestLog log(option(argc, argv, "--log"));
    Service service(option(argc, argv, "--script"), option(argc, argv, "--state"));
    std::mutex serviceMutex;

    platform::PipeServer server;
    try {
        // A pipe that cannot be served ends the program with status 1.
        server = platform::PipeServer::listen(pipeName);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "MediaSDK_Server: cannot serve %s: %s\n", pipeName.c_str(), error.what());
        return 1;
    }
    // The handler stops the loops and cancels the server so a waiting accept returns.
    platform::setConsoleStopHandler([&server](platform::ConsoleSignal) {
        gRunning = false;
        server.cancel();
        return true;
    });
    log.write({{"event", "listening"}, {"pid", platform::currentProcessId()}, {"pipe", pipeName}});

    // One thread per connection; finished ones are joined as new clients come,
    // because a supervisor connects twice a second for hours.
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::vector<Worker> workers;
    int nextId = 0;
    while (gRunning) {
        // accept waits at most 500 ms, so finished workers are reaped and gRunning is checked at
        // least that often.
        platform::PipeConnection pipe = server.accept(500);
        for (auto it = workers.begin(); it != workers.end();) {
            if (!*it->done) {
                ++it;
                continue;
            }
            it->thread.join();
            it = workers.erase(it);
        }
        if (!pipe) continue;
        auto done = std::make_shared<std::atomic<bool>>(false);
        // The thread refers to service, serviceMutex and log, which stay alive because every
        // thread is joined before main returns. The done flag is shared so both the thread and the
        // reaper hold it. Ids start at 1.
        std::thread thread([&, done, pipe = std::move(pipe), id = ++nextId]() mutable {
            Connection(std::move(pipe), id, service, serviceMutex, log).run();
            *done = true;
        });
        workers.push_back({std::move(thread), std::move(done)});
    }
    for (auto& worker : workers) worker.thread.join();
    log.write({{"event", "stopped"}});
    return 0;
}

/*
 * Turns facts and JSON status documents of the output and recording processes into the titles,
 * detail texts and state words the window shows, and normalizes a typed install root. Every member
 * is read through `field`, which falls back when a document or member is missing or mistyped, so
 * the display functions accept absent or malformed documents. outputDisplay chooses one case by
 * precedence: busy, then live output with pending states ahead of supervisor and publisher states,
 * then installation availability; headerDisplay follows the same order. Numbered placeholders in
 * texts are filled by `fill`.
 */
#include "app/window/window_state_display.h"

#include <type_traits>
#include <vector>

#include "app/core/json_files.h"
#include "app/core/output_state_texts.h"
#include "app/core/text.h"
#include "platform/clock.h"

namespace tovask::ui {

namespace {

// A status document's member, or the fallback when it is missing or of another type.
template <typename T>
T field(const std::optional<nlohmann::json>& document, const char* key, T fallback) {
    // A document that is absent or not an object yields the fallback for every key.
    if (!document || !document->is_object()) return fallback;
    const auto it = document->find(key);
    if (it == document->end()) return fallback;
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
        // A number the field cannot hold (1e20, a fraction, -1 for an unsigned one) is no value.
        return jsonInteger<T>(*it).value_or(fallback);
    }
    // get<T> throws on a type mismatch, such as a string where a bool is asked for; any exception
    // yields the fallback.
    try {
        return it->get<T>();
    } catch (...) {
        return fallback;
    }
}

std::wstring text(const std::optional<nlohmann::json>& document, const char* key) {
    return utf8ToWide(field<std::string>(document, key, std::string()));
}

std::wstring number(int64_t value) {
    return std::to_wstring(value);
}

// Replaces every %i with values[i-1]; the search resumes after the inserted value, so a value
// holding its own marker is not expanded again.
std::wstring fill(std::wstring pattern, const std::vector<std::wstring>& values) {
    // Highest placeholder first, so %1 never eats the start of %10.
    for (size_t i = values.size(); i > 0; --i) {
        const std::wstring marker = L"%" + std::to_wstring(i);
        for (size_t at = pattern.find(marker); at != std::wstring::npos;
             at = pattern.find(marker, at + values[i - 1].size()))
            pattern.replace(at, marker.size(), values[i - 1]);
    }
    return pattern;
}

constexpr wchar_t kPendingDetail[] =
    L"画面处理尚未确认结束，已保留当前会话并暂停重连。请勿强制结束后台输出进程；持续异常时需要重启系统后恢复。";

}  // namespace

std::wstring remainingTimeText(uint64_t sinceMs, int32_t seconds, uint64_t nowMs) {
    // Without a start time or a positive timeout there is no countdown, and the result is empty.
    if (sinceMs == 0 || seconds <= 0) return {};
    // A clock behind the start counts as no time elapsed. For since 10000 ms, 90 s and now 40500
    // ms: 30 s elapsed, 60 s left, giving 1 minute and 0 seconds; under a minute only seconds are
    // shown.
    const int64_t elapsed = nowMs > sinceMs ? static_cast<int64_t>((nowMs - sinceMs) / 1000) : 0;
    int64_t left = seconds - elapsed;
    if (left < 1) left = 0;
    const int64_t minutes = left / 60;
    if (minutes == 0) return number(left) + L" 秒";
    return number(minutes) + L" 分 " + number(left % 60) + L" 秒";
}

std::wstring remainingTimeText(uint64_t sinceMs, int32_t seconds) {
    const int64_t now = platform::wallClockMs();
    // A non-positive clock reading is passed as 0, which is never after a non-zero start, so the
    // full timeout shows.
    return remainingTimeText(sinceMs, seconds, now > 0 ? static_cast<uint64_t>(now) : 0);
}

OutputDisplay outputDisplay(const OutputFacts& facts) {
    OutputDisplay out;
    const std::wstring instance = number(facts.instance);
    // A running operation overrides every other state.
    if (facts.busy) {
        out.display = {facts.busyTitle, L"操作完成前请不要关闭程序或启动冲突的摄像机客户端。", "waiting"};
        return out;
    }
    if (facts.live) {
        const std::optional<nlohmann::json> record = facts.record;
        // Sizes come from the publisher's status when it exists, under "width" and "height", else
        // from the record under "outputWidth" and "outputHeight"; "fps" has the same key in both.
        const auto& sizes = facts.publisherStatus ? facts.publisherStatus : record;
        const int32_t width = field<int32_t>(sizes, facts.publisherStatus ? "width" : "outputWidth", 0);
        const int32_t height = field<int32_t>(sizes, facts.publisherStatus ? "height" : "outputHeight", 0);
        const int32_t fps = field<int32_t>(sizes, "fps", 0);
        const std::wstring parameters = outputParameterText(width, height, fps);
        // canvasLine is set only when outputParameterText gives a non-empty text.
        if (!parameters.empty()) out.canvasLine = parameters;

        const std::wstring supervisorState = text(facts.supervisorStatus, "state");
        const std::wstring publisherState = text(facts.publisherStatus, "state");
        // Pending states win over supervisor and publisher states: 1 and 5 have their own texts,
        // any other non-zero value the generic one.
        if (facts.pendingState == 1) {
            out.display = {L"正在安全回收画面", kPendingDetail, "waiting"};
        } else if (facts.pendingState == 5) {
            out.display = {L"无法确认输出安全状态",
                           L"未能读取后台输出的安全状态，当前会话仍保留。请勿重复启动或强制结束后台输出进程。",
                           "waiting"};
        } else if (facts.pendingState != 0) {
            out.display = {L"暂时无法安全释放输出", kPendingDetail, "waiting"};
        } else if (supervisorState == L"waiting-for-webcast") {
            const int32_t timeout = field<int32_t>(facts.supervisorStatus, "offlineTimeoutSeconds", 0);
            const uint64_t since = field<uint64_t>(facts.supervisorStatus, "offlineSinceMs", 0);
            // With a timeout of at least 1 s the detail counts down from offlineSinceMs using the
            // facts' own clock; otherwise it has no countdown.
            const std::wstring detail =
                timeout >= 1 ? fill(L"Loomcam %1 已释放；%2后停止等待。",
                                    {instance, remainingTimeText(since, timeout, facts.nowMs)})
                             : fill(L"Loomcam %1 已释放；重新打开 Webcast Mate 后自动接入。", {instance});
            out.display = {L"等待 Webcast Mate", detail, "waiting"};
        } else if (publisherState == L"instance-occupied") {
            out.display = {L"实例被占用", fill(L"Loomcam %1 正被其他画面生产者使用。", {instance}), "error"};
        } else if (publisherState == L"consumer-mode-mismatch" || publisherState == L"online-consumer-mode-mismatch") {
            out.display = {
                L"输出已启动，客户端需刷新",
                fill(L"当前画面已切换为 %1 × %2 · %3 fps · RGB；请在正在使用 Loomcam %4 的应用中重新打开摄像机。",
                     {number(width), number(height), number(fps), instance}),
                "waiting"};
        } else {
            // Any other publisher state is judged from its health fields, and attention turns
            // success into waiting.
            const OutputHealthText health =
                outputHealthText(field<bool>(facts.publisherStatus, "connected", false),
                                 field<bool>(facts.publisherStatus, "confirmedFrame", false),
                                 field<bool>(facts.publisherStatus, "waitingForOutputSlot", false),
                                 field<double>(facts.publisherStatus, "recentSuccessfulFps", 0.0),
                                 field<uint64_t>(facts.publisherStatus, "lastFrameAgeMs", 0));
            out.display = {health.title, health.detail, health.attention ? "waiting" : "success"};
        }
        return out;
    }
    // Not live: an available installation reports an occupant first, then whether the companion
    // runs; any other installation state uses the installation texts.
    if (facts.installationState == vcam::Installation::State::Available) {
        if (facts.occupant)
            out.display = {L"实例被占用", fill(L"Loomcam %1 已被其他画面来源占用。", {instance}), "error"};
        else if (facts.companionRunning)
            out.display = {L"已就绪", L"启动时自动读取 Webcast Mate 实际主画布分辨率和帧率，并以 RGB 格式输出。",
                           "success"};
        else
            out.display = {L"等待 Webcast Mate", L"请先打开 Webcast Mate 并等待主画布出现。", "waiting"};
        return out;
    }
    out.display = {vcam::installationStatusText(facts.installationState),
                   vcam::installationGuidanceText(facts.installationState), "waiting"};
    return out;
}

StateDisplay headerDisplay(const OutputFacts& facts, const StateDisplay& output) {
    // Same precedence as outputDisplay; while live the header reuses the output's title and state
    // word and drops the detail.
    if (facts.busy) return {facts.busyTitle, {}, "waiting"};
    if (facts.live) return {output.title, {}, output.state};
    if (facts.companionRunning) return {L"Webcast Mate 在线", {}, "success"};
    return {L"等待 Webcast Mate", {}, "waiting"};
}

RecordingDisplay recordingDisplay(const std::optional<nlohmann::json>& status, uint32_t supervisorPid,
                                  uint64_t supervisorCreationTime, bool supervisorAlive) {
    RecordingDisplay out;
    // No supervisor means the result is returned untouched.
    if (supervisorPid == 0) return out;
    // The status counts only when its pid matches and, if a creation time is known, that matches
    // too; this keeps a document left by an earlier process with a reused pid from being shown.
    const bool trusted =
        status && status->is_object() && field<int64_t>(status, "pid", 0) == supervisorPid &&
        (supervisorCreationTime == 0 || field<uint64_t>(status, "creationTime", 0) == supervisorCreationTime);
    if (!trusted) {
        // An unmatched status while the supervisor is alive leaves the display unchanged; only
        // after the supervisor is gone is it reported as an error.
        if (supervisorAlive) return out;
        out.changed = true;
        out.display = {L"任务已结束", L"录制控制没有正常完成，请在 Webcast Mate 中检查录制状态后重试。", "error"};
        return out;
    }
    const std::string state = field<std::string>(status, "state", std::string());
    // Unknown or missing states keep the default title.
    std::wstring title = L"已结束";
    if (state == "recording")
        title = L"录制中";
    else if (state == "waiting")
        title = L"等待录制";
    else if (state == "starting")
        title = L"正在开始";
    else if (state == "saving")
        title = L"正在保存";
    else if (state == "gap")
        title = L"准备下一段";
    else if (state == "failed")
        title = L"需要检查";
    // failed maps to error and recording to success; other states are waiting while the supervisor
    // lives and neutral once it is gone.
    const std::string word = state == "failed"      ? "error"
                             : state == "recording" ? "success"
                             : supervisorAlive      ? "waiting"
                                                    : "neutral";
    std::wstring detail = text(status, "detail");
    const std::wstring warning = text(status, "materialWarning");
    if (!warning.empty()) detail += L"\n" + warning;
    std::wstring countdown;
    if (state == "recording") {
        // Negative remaining time shows as zero; 125 s gives minutes 2 and seconds padded to "05",
        // so the countdown reads 2:05.
        const int64_t remaining = std::max<int64_t>(0, field<int64_t>(status, "remainingSeconds", 0));
        const std::wstring seconds = number(remaining % 60);
        countdown = fill(L" · 下一段 %1:%2", {number(remaining / 60), seconds.size() < 2 ? L"0" + seconds : seconds});
    }
    out.changed = true;
    out.display = {title, detail, word};
    // The countdown goes into %2 and is empty unless recording.
    out.segmentsLine = fill(L"已开始 %1 段%2", {number(field<int64_t>(status, "segments", 0)), countdown});
    return out;
}

InstallRootText normalizeInstallRootText(std::wstring_view typed, PathStyle style) {
    // Trims spaces, tabs, line breaks and the ideographic space U+3000 at both ends; Windows style
    // then turns every "/" into "\".
    const auto blank = [](wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == 0x3000; };
    size_t begin = 0;
    size_t end = typed.size();
    while (begin < end && blank(typed[begin])) ++begin;
    while (end > begin && blank(typed[end - 1])) --end;
    std::wstring field(typed.substr(begin, end - begin));
    const bool windows = style == PathStyle::Windows;
    const wchar_t separator = windows ? L'\\' : L'/';
    if (windows)
        for (wchar_t& c : field)
            if (c == L'/') c = L'\\';
    // An all-blank input returns the default-constructed result.
    if (field.empty()) return {};

    // The prefix a ".." never climbs above: "C:\", "C:", "\\server\share\", "\" or "/".
    std::wstring prefix;
    size_t rest = 0;
    // A UNC prefix takes the server and share parts: "\\server\share\a\..\b" keeps
    // "\\server\share\" and normalizes to "\\server\share\b".
    if (windows && field.size() >= 2 && field[0] == L'\\' && field[1] == L'\\') {
        size_t at = 2;
        for (int part = 0; part < 2; ++part) {
            while (at < field.size() && field[at] == L'\\') ++at;
            const size_t next = field.find(L'\\', at);
            at = next == std::wstring::npos ? field.size() : next;
        }
        prefix = field.substr(0, at) + L"\\";
        rest = at;
    } else if (windows && field.size() >= 2 && field[1] == L':') {
        prefix = field.substr(0, 2);
        rest = 2;
        if (rest < field.size() && field[rest] == L'\\') prefix += L'\\';
    } else if (field[0] == separator) {
        prefix = std::wstring(1, separator);
    }
    const bool rooted = !prefix.empty() && prefix.back() == separator;

    std::vector<std::wstring> parts;
    for (size_t at = rest; at <= field.size();) {
        size_t next = field.find(separator, at);
        if (next == std::wstring::npos) next = field.size();
        const std::wstring part = field.substr(at, next - at);
        // A ".." drops the previous part; with nothing to drop it is kept for a relative path and
        // discarded for a rooted one, so "/.." gives "/" and "../x" stays "../x".
        if (part == L"..") {
            if (!parts.empty() && parts.back() != L"..")
                parts.pop_back();
            else if (!rooted)
                parts.push_back(part);
        } else if (!part.empty() && part != L".") {
            parts.push_back(part);
        }
        at = next + 1;
    }
    std::wstring root = prefix;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) root += separator;
        root += parts[i];
    }
    // A relative path that cancels out, such as "a/..", becomes ".".
    if (root.empty()) root = L".";
    // Returns the trimmed, slash-converted text along with the normalized root, so "
    // C:/a/./b/../c " gives "C:\a\.\b\..\c" and "C:\a\c".
    return {field, root};
}

}  // namespace tovask::ui

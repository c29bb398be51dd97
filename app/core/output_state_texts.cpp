/*
 * Maps raw failure texts and output health readings to fixed Chinese sentences for the user.
 * userFacingErrorText tests substrings in a fixed order: first a Loomcam rule that needs "Loomcam"
 * plus one of four words, then the rule table, then a general fallback. outputHealthText checks
 * its conditions by priority, so a lost connection hides every other state.
 */
#include "app/core/output_state_texts.h"

#include <initializer_list>

namespace tovask {
namespace {

bool containsAny(std::wstring_view text, std::initializer_list<std::wstring_view> words) {
    for (auto word : words) {
        if (text.find(word) != std::wstring_view::npos) return true;
    }
    return false;
}

struct ErrorRule {
    std::wstring_view words[3];  // any of them; empty entries are unused
    const wchar_t* result;
};

bool matches(std::wstring_view text, const ErrorRule& rule) {
    for (auto word : rule.words) {
        if (!word.empty() && text.find(word) != std::wstring_view::npos) return true;
    }
    return false;
}

// Tried in order; the first rule whose words occur gives the sentence.
const ErrorRule kErrorRules[] = {
    {{L"占用"}, L"所选虚拟摄像机已被其他画面来源占用，请选择其他实例或先停止占用。"},
    {{L"重新打开摄像机"}, L"使用画面的应用仍保持原画面参数，请在该应用中重新打开摄像机。"},
    {{L"完全关闭"}, L"请完全退出 Webcast Mate，再启用或恢复本地画布选项。"},
    {{L"未自动找到", L"根目录", L"安装目录"},
     L"无法确认 Webcast Mate 安装目录，请在“本地 4K 画布”页面选择安装根目录后重试。"},
    {{L"备份", L"恢复"}, L"本地画布配置未完成，请检查原始备份；不要覆盖或删除备份文件。"},
    {{L"首帧"}, L"尚未收到已完成的画面，请降低 Webcast Mate 或电脑负载后重试。"},
    {{L"输出会话状态不一致"}, L"输出连接已改变，请重新启动主画布输出；如仍失败，请提供诊断日志。"},
    {{L"超时"}, L"等待画面或操作完成超时，请确认 Webcast Mate 已打开且主画布有画面后重试。"},
    {{L"空间"}, L"请检查素材保存目录是否可写，以及磁盘剩余空间。"},
};

}  // namespace

std::wstring userFacingErrorText(std::wstring_view failureText) {
    // Checked before the table, so a Loomcam instance failure that also mentions 超时 still gets the
    // Loomcam sentence.
    if (failureText.find(L"Loomcam") != std::wstring_view::npos &&
        containsAny(failureText, {L"安装", L"实例不可用", L"实例未启用", L"虚拟摄像机"})) {
        return L"Loomcam 暂不可用，请在主画布输出页面重新检测，并按提示启用实例或前往官网查看安装说明。";
    }
    for (const auto& rule : kErrorRules) {
        if (matches(failureText, rule)) return rule.result;
    }
    return L"操作未完成，请检查 Webcast Mate 状态和安装目录后重试；如仍失败，请提供用户诊断摘要。";
}

OutputHealthText outputHealthText(bool connected, bool confirmedFrame, bool waitingForOutputSlot,
                                  double recentFramesPerSecond, uint64_t lastFrameAgeMs) {
    if (!connected) return {L"正在重新接入画面", L"连接正在恢复；此时不能确认有新画面输出。", true};
    if (!confirmedFrame) return {L"等待首帧", L"连接已建立，正在等待第一帧完成。", true};
    // The slot wait shows only once the last frame is at least 500 ms old, and because it is
    // tested first, at 1600 ms it still wins over the pause message at 1500.
    if (waitingForOutputSlot && lastFrameAgeMs >= 500) {
        return {L"等待接收应用取帧", L"画面已就绪，正在等待使用虚拟摄像机的应用继续取帧。", true};
    }
    if (lastFrameAgeMs > 1500) {
        return {L"画面更新暂停", L"暂时没有新画面，请检查 Webcast Mate 和接收应用的运行状态。", true};
    }
    // A NaN rate fails both comparisons and counts as normal output.
    if (recentFramesPerSecond > 0 && recentFramesPerSecond < 15) {
        return {L"输出帧率偏低", L"输出连接仍在运行，请检查 Webcast Mate 和接收应用的负载。", true};
    }
    return {L"输出中", L"正在输出 Webcast Mate 当前主画布，画布参数自动跟随，输出格式为 RGB。", false};
}

std::wstring outputParameterText(int32_t width, int32_t height, int32_t fps) {
    // Any value below 1 gives empty text: 1920, 1080, 0 shows nothing.
    if (width < 1 || height < 1 || fps < 1) return {};
    return std::to_wstring(width) + L" × " + std::to_wstring(height) + L" · " + std::to_wstring(fps) + L" fps · RGB";
}

}  // namespace tovask

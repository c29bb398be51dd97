/*
 * Checks the three text builders for the output state. userFacingErrorText picks one user message
 * for a failure text by trying fixed rules in order. outputHealthText turns the connection flags,
 * frame rate and frame age into a title, a detail and an attention flag. outputParameterText
 * formats the canvas size and rate. Each test runs a table of rows, one row per rule or boundary.
 */
#include "app/core/output_state_texts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

TEST(OutputStateTexts, UserFacingErrorRulesInOrder) {
    const std::wstring loomcam =
        L"Loomcam 暂不可用，请在主画布输出页面重新检测，并按提示启用实例或前往官网查看安装说明。";
    const std::wstring occupied = L"所选虚拟摄像机已被其他画面来源占用，请选择其他实例或先停止占用。";
    const std::wstring fallback =
        L"操作未完成，请检查 Webcast Mate 状态和安装目录后重试；如仍失败，请提供用户诊断摘要。";
    struct Case {
        std::wstring failure;
        std::wstring expected;
    };
    // Each row pins both a rule and its place in the order. A failure that also matches a later
    // rule still gets the earlier one, so the timeout row that also mentions an occupied instance
    // gets the occupied text. A text matching no rule, including an empty one, gets the fallback.
    const std::vector<Case> cases = {
        {L"Loomcam 实例不可用", loomcam},
        {L"Loomcam 虚拟摄像机未安装", loomcam},
        {L"Loomcam 2 已被其他画面来源占用", occupied},  // "Loomcam" alone does not make rule 1
        {L"等待超时，实例被占用", occupied},
        {L"请在该应用中重新打开摄像机", L"使用画面的应用仍保持原画面参数，请在该应用中重新打开摄像机。"},
        {L"请先完全关闭 Webcast Mate", L"请完全退出 Webcast Mate，再启用或恢复本地画布选项。"},
        {L"Webcast Mate 安装根目录为空",
         L"无法确认 Webcast Mate 安装目录，请在“本地 4K 画布”页面选择安装根目录后重试。"},
        {L"备份文件缺失", L"本地画布配置未完成，请检查原始备份；不要覆盖或删除备份文件。"},
        {L"没有等到首帧", L"尚未收到已完成的画面，请降低 Webcast Mate 或电脑负载后重试。"},
        {L"输出会话状态不一致", L"输出连接已改变，请重新启动主画布输出；如仍失败，请提供诊断日志。"},
        {L"等待超时", L"等待画面或操作完成超时，请确认 Webcast Mate 已打开且主画布有画面后重试。"},
        {L"无法完整保存文件，请检查目录权限和可用空间", L"请检查素材保存目录是否可写，以及磁盘剩余空间。"},
        {L"Could not read JSON file: /tmp/x/state.json", fallback},
        {L"", fallback},
        {L"loomcam 安装", fallback},  // case-sensitive
    };
    for (const auto& c : cases) EXPECT_EQ(tovask::userFacingErrorText(c.failure), c.expected);
}

TEST(OutputStateTexts, HealthCasesAndTheirBoundaries) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        bool connected, confirmed, waitingForSlot;
        double fps;
        uint64_t ageMs;
        const wchar_t* title;
        bool attention;
    };
    // The rows follow priority: not connected beats every other input, then an unconfirmed output.
    // With waitingForSlot, an age of 500 ms already needs attention while 499 does not. Without
    // it, a pause needs more than 1500 ms, and a rate below 15 fps counts as low. Both 0 and NaN
    // fps stay at normal output.
    const std::vector<Case> cases = {
        {false, true, true, 30, 0, L"正在重新接入画面", true},
        {true, false, false, 30, 0, L"等待首帧", true},
        {true, true, true, 30, 500, L"等待接收应用取帧", true},
        {true, true, true, 30, 499, L"输出中", false},
        {true, true, false, 30, 1501, L"画面更新暂停", true},
        {true, true, false, 10, 1500, L"输出帧率偏低", true},
        {true, true, false, 14.99, 0, L"输出帧率偏低", true},
        {true, true, false, 15, 0, L"输出中", false},
        {true, true, false, 0, 0, L"输出中", false},
        {true, true, false, nan, 0, L"输出中", false},
    };
    for (const auto& c : cases) {
        const auto text = tovask::outputHealthText(c.connected, c.confirmed, c.waitingForSlot, c.fps, c.ageMs);
        EXPECT_EQ(text.title, c.title) << c.fps << " " << c.ageMs;
        EXPECT_EQ(text.attention, c.attention) << c.fps << " " << c.ageMs;
        EXPECT_FALSE(text.detail.empty());
    }
    // The normal title keeps a fixed detail text that names the RGB output format.
    EXPECT_EQ(tovask::outputHealthText(true, true, false, 60, 16).detail,
              L"正在输出 Webcast Mate 当前主画布，画布参数自动跟随，输出格式为 RGB。");
}

TEST(OutputStateTexts, ParameterText) {
    EXPECT_EQ(tovask::outputParameterText(1920, 1080, 60), L"1920 × 1080 · 60 fps · RGB");
    EXPECT_EQ(tovask::outputParameterText(3840, 2160, 1), L"3840 × 2160 · 1 fps · RGB");
    // Only positive width, height and rate give text; a zero or negative value in any of them
    // yields an empty string.
    EXPECT_EQ(tovask::outputParameterText(1920, 1080, 0), L"");
    EXPECT_EQ(tovask::outputParameterText(0, 1080, 30), L"");
    EXPECT_EQ(tovask::outputParameterText(1920, -1, 30), L"");
}

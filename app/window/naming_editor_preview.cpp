// The naming editor's live preview and the help line of the selected tag.

#include <QFormLayout>
#include <QLabel>
#include <QStringList>
#include <stdexcept>

#include "app/recording/naming/name_rule.h"
#include "app/recording/naming/naming_validation.h"
#include "app/window/naming_editor.h"
#include "app/window/naming_widgets.h"
#include "app/window/tag_order_list.h"

namespace tovask::materials {

namespace {

// The sample time is used both for the whole-name preview and for each tag's part, so all of them
// show the same moment and segment; it is parsed again on each refresh.
const char kSampleTime[] = "2026-10-02T22:01:22+08:00";

// A field that is not listed here, "text" included, gets the custom-text help line.
QString tagHelpLine(const QString& field) {
    if (field == QLatin1String("project")) return QStringLiteral("手动填写 · 来自下方「项目」输入框。");
    if (field == QLatin1String("account"))
        return QStringLiteral("自动读取 · Webcast Mate 的账号名称，每次重新启动后更新；不是 Vevevi 号或 UID。");
    if (field == QLatin1String("session"))
        return QStringLiteral("组合生成 · 下方「场次备注」＋本次首次录制开始时间，整场不变。");
    if (field == QLatin1String("date")) return QStringLiteral("自动生成 · 本次首次录制的日期；跨午夜也保持不变。");
    if (field == QLatin1String("segment")) return QStringLiteral("自动生成 · 第一段为 P001（或 001），之后逐段递增。");
    if (field == QLatin1String("time")) return QStringLiteral("自动生成 · 这一段确认开始录制的时间，每段不同。");
    if (field == QLatin1String("processing")) return QStringLiteral("自动标记 · 新素材为未处理，不代表已完成剪辑。");
    return QStringLiteral("手动填写 · 使用下方「自定义文字」输入框。");
}

// The label comes from the naming rule's own field table, so the preview uses the same names as
// the tag chips.
QString fieldLabel(const QString& field) {
    return QString::fromStdString(namingFieldLabel(field.toStdString()));
}

}  // namespace

// This returns at once while m_updating is set, so list rebuilds and control refills do not
// preview half-built states. It works on a copy returned by config(), so the sample project and
// account names placed below never reach the held rule. An exception thrown anywhere in the try
// block, such as a bad index, a missing key or a failed name build, shows the fallback texts
// instead.
void NamingEditor::refreshPreview() {
    if (m_updating) return;
    try {
        NamingConfig working = config();
        const DateTime sample = DateTime::parseIso(kSampleTime);
        const nlohmann::json& profiles = working.at("profiles");
        // An index of -1 means no profile is selected; like an index past the end, it throws so
        // that the fallback texts appear.
        if (m_selectedProfileIndex < 0 || size_t(m_selectedProfileIndex) >= profiles.size())
            throw std::runtime_error("No selected naming profile");
        nlohmann::json& profile = working["profiles"][size_t(m_selectedProfileIndex)];
        // A placeholder is placed only when the tag is in the rule and its field is empty, so the
        // parts line shows a sample value instead of an omission.
        if (hasNamingTag(working, "project") && profile.at("project") == "") profile["project"] = "项目示例";
        if (hasNamingTag(working, "account") && profile.at("account") == "")
            profile["account"] = automaticAccountSource(working) ? "等待账号名称" : "账号示例";

        // The file name is computed from a fresh config() copy, so it uses the profile's fields as
        // entered, without the placeholders set above.
        const NamingPreview preview = namingPreview(config(), sample);
        m_previewLabel->setText(QString::fromStdString(preview.fileName));

        QStringList parts;
        // Each tag is built on its own through a copy of the rule that holds only that tag, with
        // the sample as both time arguments and segment 1; an empty result is shown as an
        // omission.
        for (const nlohmann::json& tag : working.at("tags")) {
            NamingConfig single = working;
            single["tags"] = nlohmann::json::array({tag});
            const std::string name = buildMaterialFileName(single, sample, sample, 1, "");
            parts << fieldLabel(jsonToQString(tag.at("field"))) + QStringLiteral("＝") +
                         (name.empty() ? QStringLiteral("（省略）") : QString::fromStdString(name));
        }
        m_previewParts->setText(parts.join(QStringLiteral(" · ")));
        m_previewLabel->setToolTip(QStringLiteral("示例：2026-10-02 22:01:22，第 1 段；实际沿用录像格式。"));
        m_previewNote->setText(QString::fromStdString(preview.note));
        // The note is hidden when it is empty, so it leaves no blank line.
        m_previewNote->setVisible(!preview.note.empty());

        const int row = m_tagList->currentRow();
        const nlohmann::json& tags = working.at("tags");
        // The current row indexes the working copy's tags; no selection or a row out of range
        // falls back to the general prompt.
        if (row >= 0 && size_t(row) < tags.size()) {
            const QString field = jsonToQString(tags[size_t(row)].at("field"));
            const QString help = fieldLabel(field) + QStringLiteral("：") + tagHelpLine(field);
            m_selectedTagHelp->setText(help);
            // The same help text becomes the chip's tooltip and accessible description, so hover
            // and screen readers give the same explanation as the help line.
            if (QListWidgetItem* item = m_tagList->item(row)) {
                item->setToolTip(help);
                item->setData(Qt::AccessibleDescriptionRole, help);
            }
            m_tagList->setAccessibleDescription(help);
        } else {
            m_selectedTagHelp->setText(QStringLiteral("点选一个标签，查看它的来源和示例值。"));
        }
    } catch (const std::exception&) {
        m_previewLabel->setText(QStringLiteral("请检查项目设置与账号读取状态"));
        m_previewParts->clear();
        m_previewNote->clear();
        m_previewNote->hide();
        m_selectedTagHelp->setText(QStringLiteral("项目手动填写，账号名称自动读取。"));
    }
    // Every refresh, whether it succeeded or not, clears the general error line and hides the
    // project error row.
    setErrorText(QString());
    m_projectError->clear();
    setRowVisible(m_fixedForm, m_projectError, false);
}

}  // namespace tovask::materials

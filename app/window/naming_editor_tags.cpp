// The tag chips of the naming editor: list <-> rule, adding, moving, removing,
// presets, tag formats and custom texts.

#include <QAction>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>

#include "app/window/focus_place.h"
#include "app/window/naming_editor.h"
#include "app/window/naming_widgets.h"
#include "app/window/scroll_follow.h"
#include "app/window/tag_order_list.h"
#include "kit/basicinput/combobox/combo_box.h"
#include "kit/textfields/line_edit.h"

namespace tovask::materials {

namespace {

// "text" tags may be repeated, so this cap is the only limit on their number; addTag returns
// silently when the cap is reached.
constexpr size_t kMaximumTags = 20;

// Each list item carries its full tag as compact JSON text in Qt::UserRole; parsing text that is
// not JSON throws.
nlohmann::json itemTag(const QListWidgetItem* item) {
    const QByteArray text = item->data(Qt::UserRole).toString().toUtf8();
    return nlohmann::json::parse(text.constData(), text.constData() + text.size());
}

void storeItemTag(QListWidgetItem* item, const nlohmann::json& tag) {
    item->setData(Qt::UserRole, QString::fromStdString(tag.dump()));
}

// For dateFirst, the third default tag is moved to the front, so [a, b, c, d] becomes [c, a, b,
// d]; otherwise the default order is returned unchanged.
nlohmann::json presetTags(bool dateFirst) {
    nlohmann::json tags = defaultNamingConfig()["tags"];
    if (dateFirst) {
        nlohmann::json date = tags[2];
        tags.erase(2);
        tags.insert(tags.begin(), std::move(date));
    }
    return tags;
}

// `text` is the sample shown in the format box, and `data` is the value stored as the tag's
// "format".
struct FormatChoice {
    const char* text;
    const char* data;
};

// The sample time 2026-10-02 22:01:22 and segment 1 in each format.
QList<FormatChoice> formatChoices(const QString& field) {
    // A field without formats gets a single entry with empty data, so the box is never empty while
    // it is disabled.
    if (field == QLatin1String("date")) return {{"20261002", "compact"}, {"2026-10-02", "dashed"}};
    if (field == QLatin1String("time")) return {{"220122", "compact"}, {"22-01-22", "dashed"}};
    if (field == QLatin1String("segment")) return {{"P001", "prefix"}, {"001", "number"}};
    return {{"无需设置", ""}};
}

}  // namespace

// The reorder animation and the insertion marker are stopped before clear() deletes the items they
// may point at. m_updating is held while the items are added, so handlers guarded by it ignore the
// list's changes. The final syncTagsFromList writes the same tags back, and its purpose is to
// update the add-menu actions and the preset box.
void NamingEditor::rebuildTagList() {
    m_tagList->stopReorderAnimation();
    m_tagList->clearInsertionMarker();
    m_updating = true;
    m_tagList->clear();
    for (const nlohmann::json& tag : m_heldConfig["tags"]) {
        auto* item = new QListWidgetItem(namingTagChipText(tag));
        item->setToolTip(item->text());
        storeItemTag(item, tag);
        // The drag and drop flags let the tag list reorder the chips by dragging.
        item->setFlags(item->flags() | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
        m_tagList->addItem(item);
    }
    m_updating = false;
    m_tagList->setCurrentRow(m_tagList->count() > 0 ? 0 : -1);
    refreshTagControls();
    syncTagsFromList();
    m_tagList->fitHeightToContents();
}

// The list items are the source of truth here: the held rule's tags are replaced by whatever the
// chips carry, in row order.
void NamingEditor::syncTagsFromList() {
    nlohmann::json tags = nlohmann::json::array();
    for (int row = 0; row < m_tagList->count(); ++row) tags.push_back(itemTag(m_tagList->item(row)));
    m_heldConfig["tags"] = tags;
    for (QAction* action : m_tagActions) {
        const QString field = action->property("field").toString();
        // Every field except "text" may appear only once, so its add action is disabled while the
        // rule already has it.
        action->setEnabled(field == QLatin1String("text") || !hasNamingTag(m_heldConfig, field.toStdString()));
    }
    // Index 0 is the default order, 1 is date first, and 2 means any other arrangement.
    const int preset = tags == presetTags(false) ? 0 : tags == presetTags(true) ? 1 : 2;
    // The blocker keeps the combo box from emitting signals back into the editor while this sync
    // sets its index.
    const QSignalBlocker block(m_presetChoice);
    m_presetChoice->setCurrentIndex(preset);
}

// m_updating is set while the format box and the text field are cleared and refilled, so
// applyTagFormat and applyTagText, which both return when it is set, do not write these temporary
// values back into the tag.
void NamingEditor::refreshTagControls() {
    if (m_updating) return;
    m_updating = true;
    m_tagFormatChoice->clear();
    m_customTextField->clear();
    const int row = m_tagList->currentRow();
    QListWidgetItem* item = row >= 0 ? m_tagList->item(row) : nullptr;
    bool formatEnabled = false;
    bool textTag = false;
    if (item) {
        const nlohmann::json tag = itemTag(item);
        const QString field = jsonToQString(tag.at("field"));
        for (const FormatChoice& choice : formatChoices(field))
            m_tagFormatChoice->addItem(QString::fromUtf8(choice.text), QString::fromLatin1(choice.data));
        const QString format = jsonToQString(tag.value("format", nlohmann::json("")));
        // A tag whose format is missing or unknown makes findData return -1, which is clamped to 0
        // so the first choice is shown.
        m_tagFormatChoice->setCurrentIndex(std::max(0, m_tagFormatChoice->findData(format)));
        textTag = field == QLatin1String("text");
        ui::setEnabledKeepingFocusPlace(m_customTextField, textTag, ui::FocusLoss::StateChange);
        if (textTag) m_customTextField->setText(jsonToQString(tag.value("text", nlohmann::json(""))));
        // Only date, time and segment have formats; for every other tag, including when nothing is
        // selected, the format row stays hidden.
        formatEnabled =
            field == QLatin1String("date") || field == QLatin1String("time") || field == QLatin1String("segment");
    } else {
        ui::setEnabledKeepingFocusPlace(m_customTextField, false, ui::FocusLoss::StateChange);
    }
    ui::setEnabledKeepingFocusPlace(m_tagFormatChoice, formatEnabled, ui::FocusLoss::StateChange);
    setRowVisible(m_tagFormatForm, m_tagFormatChoice, formatEnabled);
    setRowVisible(m_fixedForm, m_customTextField, textTag);
    // updateFixedRows reads m_heldConfig, so the rows follow the held rule as last synced, not the
    // list directly.
    updateFixedRows();
    m_updating = false;
}

void NamingEditor::updateFixedRows() {
    const bool project = hasNamingTag(m_heldConfig, "project");
    const bool account = hasNamingTag(m_heldConfig, "account");
    setRowVisible(m_fixedForm, m_projectField, project);
    // The project error row appears only when the project tag is present and the row has a
    // message.
    setRowVisible(m_fixedForm, m_projectError, project && !m_projectError->text().isEmpty());
    setRowVisible(m_fixedForm, m_accountField, account);
    // The account status row shows only while no automatic account name has been received.
    setRowVisible(m_fixedForm, m_accountStatusLabel, account && m_automaticAccountName.isEmpty());
    setRowVisible(m_fixedForm, m_sessionField, hasNamingTag(m_heldConfig, "session"));
}

// A field with an empty label is unknown and is rejected. The list is synced first, so the
// duplicate check and the cap both see the current chips. The new tag gets its default format or
// an empty text, and it is appended at the end.
void NamingEditor::addTag(const QString& field) {
    if (namingFieldLabel(field.toStdString()).empty()) {
        showValidationError(QStringLiteral("请选择有效的标签。"));
        return;
    }
    syncTagsFromList();
    nlohmann::json& tags = m_heldConfig["tags"];
    if (tags.size() >= kMaximumTags) return;
    if (field != QLatin1String("text") && hasNamingTag(m_heldConfig, field.toStdString())) {
        setErrorText(QStringLiteral("该标签已添加，可直接调整顺序。"));
        return;
    }
    nlohmann::json tag = {{"field", field.toStdString()}};
    if (field == QLatin1String("date") || field == QLatin1String("time")) tag["format"] = "compact";
    if (field == QLatin1String("segment")) tag["format"] = "prefix";
    if (field == QLatin1String("text")) tag["text"] = "";
    tags.push_back(std::move(tag));
    rebuildTagList();
    // rebuildTagList selects row 0, so the new last row is selected again here.
    m_tagList->setCurrentRow(m_tagList->count() - 1);
    refreshPreview();
    // Only the custom text and the session remark need typing right away, so only for these is the
    // fixed panel opened and the field focused and scrolled into view.
    QWidget* focus = field == QLatin1String("text")      ? m_customTextField
                     : field == QLatin1String("session") ? m_sessionField
                                                         : nullptr;
    if (focus) {
        m_fixedToggle->setChecked(true);
        focus->setFocus();
        ui::bringIntoView(focus);
    }
}

// Selecting `from` first makes current equal `from`, or -1 if `from` is out of range, in which
// case the method returns. Since the offset current - from is then 0, target equals `to`. A target
// outside 0..count-1 leaves the list unchanged.
void NamingEditor::moveTag(int from, int to) {
    m_tagList->setCurrentRow(from);
    const int current = m_tagList->currentRow();
    if (current < 0) return;
    const int target = to + (current - from);
    if (target < 0 || target >= m_tagList->count()) return;
    // The positions are captured before the move so the animation can slide each chip from its old
    // place.
    const QHash<QListWidgetItem*, QPoint> positions = m_tagList->capturePositions();
    m_updating = true;
    QListWidgetItem* item = m_tagList->takeItem(current);
    m_tagList->insertItem(target, item);
    m_tagList->setCurrentRow(target);
    m_updating = false;
    syncTagsFromList();
    refreshTagControls();
    refreshPreview();
    m_tagList->fitHeightToContents();
    m_tagList->animateFromPositions(positions);
}

// A valid row is removed only while at least two chips remain; the last chip is kept and an error
// is shown instead.
void NamingEditor::removeTag(int row) {
    m_tagList->setCurrentRow(row);
    const int current = m_tagList->currentRow();
    if (current < 0 || current >= m_tagList->count()) return;
    if (m_tagList->count() <= 1) {
        setErrorText(QStringLiteral("请至少保留一个命名标签。"));
        return;
    }
    // The animation and the marker are stopped before the item is deleted, so neither is left
    // pointing at the freed item.
    m_tagList->stopReorderAnimation();
    m_tagList->clearInsertionMarker();
    m_updating = true;
    delete m_tagList->takeItem(current);
    m_updating = false;
    syncTagsFromList();
    refreshTagControls();
    refreshPreview();
    m_tagList->fitHeightToContents();
}

// The held tags are replaced directly, and rebuildTagList then rebuilds the chips from them; the
// blocked combo change does not call this method again.
void NamingEditor::applyPreset(bool dateFirst) {
    m_heldConfig["tags"] = presetTags(dateFirst);
    {
        const QSignalBlocker block(m_presetChoice);
        m_presetChoice->setCurrentIndex(dateFirst ? 1 : 0);
    }
    rebuildTagList();
    refreshPreview();
}

void NamingEditor::focusTagEditor(QListWidgetItem* item) {
    if (!item) return;
    const QString field = jsonToQString(itemTag(item).at("field"));
    // Tags that have an input field jump to that field with its text selected; all other tags go
    // to the format box.
    fluent::textfields::LineEdit* target = field == QLatin1String("project")   ? m_projectField
                                           : field == QLatin1String("account") ? m_accountField
                                           : field == QLatin1String("session") ? m_sessionField
                                           : field == QLatin1String("text")    ? m_customTextField
                                                                               : nullptr;
    if (target) {
        m_fixedToggle->setChecked(true);
        target->setFocus();
        target->selectAll();
        ui::bringIntoView(target);
        return;
    }
    // The format box is enabled only for date, time and segment, and its state follows the current
    // row as set by refreshTagControls.
    if (!m_tagFormatChoice->isEnabled()) return;
    // The advanced panel's toggle is found by its object name among the editor's children and
    // checked, so the format box becomes visible.
    if (auto* toggle = findChild<QPushButton*>(QStringLiteral("namingAdvancedToggle"))) toggle->setChecked(true);
    m_tagFormatChoice->setFocus();
    ui::bringIntoView(m_tagFormatChoice);
}

// The current chip's tag takes the selected entry's data as its format; the list is then synced
// and the preview redrawn.
void NamingEditor::applyTagFormat() {
    if (m_updating) return;
    const int row = m_tagList->currentRow();
    QListWidgetItem* item = row >= 0 ? m_tagList->item(row) : nullptr;
    if (!item) return;
    nlohmann::json tag = itemTag(item);
    tag["format"] = m_tagFormatChoice->currentData(Qt::UserRole).toString().toStdString();
    storeItemTag(item, tag);
    syncTagsFromList();
    refreshPreview();
}

void NamingEditor::applyTagText() {
    if (m_updating) return;
    QListWidgetItem* item = m_tagList->currentRow() >= 0 ? m_tagList->currentItem() : nullptr;
    if (!item) return;
    nlohmann::json tag = itemTag(item);
    // The shared text field changes only "text" tags; for any other selected chip this returns.
    if (tag.value("field", nlohmann::json("")) != "text") return;
    tag["text"] = m_customTextField->text().toStdString();
    storeItemTag(item, tag);
    // The chip's label includes the text, so the chip text, its tooltip and the list height are
    // updated as the user types.
    item->setText(namingTagChipText(tag));
    item->setToolTip(item->text());
    m_tagList->fitHeightToContents();
    syncTagsFromList();
    refreshPreview();
}

}  // namespace tovask::materials

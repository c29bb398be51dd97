/*
 * Edits a JSON naming config through a form: an enable switch, an ordered tag list fed by an
 * add-tag menu, a collapsible fixed-content panel with the selected profile's fields, an advanced
 * panel (preset, separator, tag format), an error line and a live preview placed near the top.
 * applyConfig repairs the incoming config into m_heldConfig and fills the controls, and config()
 * writes the controls back into m_heldConfig and returns it. While code fills controls, m_updating
 * is raised so that their change handlers skip preview refreshes and validation. The account name
 * is never typed: it arrives through setAutomaticAccount and goes into a read-only field.
 */
#include "app/window/naming_editor.h"

#include <QAction>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

#include "app/recording/naming/naming_validation.h"
#include "app/window/button.h"
#include "app/window/focus_place.h"
#include "app/window/menu.h"
#include "app/window/naming_widgets.h"
#include "app/window/scroll_follow.h"
#include "app/window/tag_order_list.h"
#include "kit/basicinput/check_box.h"
#include "kit/basicinput/combobox/combo_box.h"
#include "kit/textfields/line_edit.h"

namespace tovask::materials {

namespace {

// Shown when the loaded config was not an object, or failed validation even with naming disabled,
// so the default config replaced it.
const QString kInvalidRuleMessage = QStringLiteral("原命名设置无效，请重新设置并保存；取消不会修改原设置。");

nlohmann::json newProfile() {
    // Each profile gets a fresh UUID without braces as its id, with an empty project and account.
    return {{"id", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()}, {"project", ""}, {"account", ""}};
}

fluent::textfields::LineEdit* makeField(const QString& objectName, const QString& placeholder) {
    auto* field = new fluent::textfields::LineEdit;
    field->setObjectName(objectName);
    // Every field made here is capped at 80 characters.
    field->setMaxLength(80);
    if (!placeholder.isEmpty()) field->setPlaceholderText(placeholder);
    return field;
}

}  // namespace

NamingEditor::NamingEditor(NamingConfig config, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("namingEditor"));
    buildUi();
    connectControls();
    applyConfig(std::move(config));
}

NamingEditor::~NamingEditor() = default;

void NamingEditor::buildUi() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(12);

    m_enableCheck = new fluent::basicinput::CheckBox(QStringLiteral("自定义素材命名"));
    m_enableCheck->setObjectName(QStringLiteral("namingEnabled"));
    layout->addWidget(m_enableCheck);

    auto* header = new QHBoxLayout;
    header->addWidget(namingRoleLabel(QStringLiteral("文件名标签"), QStringLiteral("heading")));
    header->addStretch();
    m_addTagButton = new ui::Button(QStringLiteral("＋ 添加标签"));
    m_addTagButton->setObjectName(QStringLiteral("addTagMenu"));
    m_addTagButton->setAccessibleName(QStringLiteral("添加文件名标签"));
    header->addWidget(m_addTagButton);
    layout->addLayout(header);

    m_tagMenu = new ui::Menu(QString(), this);
    // One action for each tag field, in this order. The field word is stored in the action's
    // "field" property, which the triggered handler passes to addTag.
    for (const char* field : {"project", "account", "date", "session", "segment", "time", "processing", "text"}) {
        const QString word = QString::fromLatin1(field);
        QAction* action = m_tagMenu->addAction(QString::fromStdString(namingFieldLabel(field)) + QStringLiteral(" · ") +
                                               namingTagKind(word));
        action->setObjectName(QStringLiteral("availableTag"));
        action->setProperty("field", word);
        m_tagActions.append(action);
    }

    m_tagList = new TagOrderList;
    m_tagList->setObjectName(QStringLiteral("namingTags"));
    m_tagList->setViewMode(QListView::IconMode);
    m_tagList->setFlow(QListView::LeftToRight);
    m_tagList->setWrapping(true);
    // With static movement and no drag and drop, the list itself never reorders. Moves arrive only
    // through moveRequested and removals through removeRequested.
    m_tagList->setMovement(QListView::Static);
    m_tagList->setResizeMode(QListView::Adjust);
    m_tagList->setDragDropMode(QAbstractItemView::NoDragDrop);
    m_tagList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tagList->setSpacing(3);
    m_tagList->setWordWrap(false);
    // The fixed height stays at 48 px however many tags wrap.
    m_tagList->setFixedHeight(48);
    m_tagList->setStyleSheet(QStringLiteral("QListWidget {background:transparent;border:none;}"));
    m_tagList->moveRequested = [this](int from, int to) { moveTag(from, to); };
    m_tagList->removeRequested = [this](int row) { removeTag(row); };
    layout->addWidget(m_tagList);

    m_fixedToggle = new QToolButton;
    m_fixedToggle->setObjectName(QStringLiteral("namingFixedToggle"));
    m_fixedToggle->setText(QStringLiteral("固定内容"));
    m_fixedToggle->setCheckable(true);
    m_fixedToggle->setToolTip(QStringLiteral("填写项目；账号名称自动读取。"));
    m_fixedToggle->setArrowType(Qt::RightArrow);
    m_fixedToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    layout->addWidget(m_fixedToggle, 0, Qt::AlignLeft);

    m_fixedPanel = new QWidget;
    m_fixedPanel->setObjectName(QStringLiteral("namingFixedPanel"));
    // Style sheet backgrounds of a plain QWidget need the styled-background attribute.
    m_fixedPanel->setAttribute(Qt::WA_StyledBackground);
    m_fixedForm = new QFormLayout(m_fixedPanel);
    m_fixedForm->setContentsMargins(16, 16, 16, 16);
    m_fixedForm->setVerticalSpacing(12);
    m_fixedForm->setHorizontalSpacing(16);
    m_fixedForm->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_fixedForm->setFormAlignment(Qt::AlignTop);
    m_fixedForm->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_projectField = makeField(QStringLiteral("namingProject"), QStringLiteral("例如：品牌A"));
    m_fixedForm->addRow(QStringLiteral("项目"), m_projectField);
    m_projectError = namingRoleLabel(QString(), QStringLiteral("helper"));
    m_projectError->setObjectName(QStringLiteral("namingProjectError"));
    // A null label makes an error row that sits under the field column with no label of its own.
    m_fixedForm->addRow(static_cast<QWidget*>(nullptr), m_projectError);
    m_accountField = makeField(QStringLiteral("namingAccount"), QStringLiteral("等待自动读取"));
    m_accountField->setReadOnly(true);
    m_fixedForm->addRow(QStringLiteral("账号名称"), m_accountField);
    m_accountStatusLabel = namingRoleLabel(QString(), QStringLiteral("helper"));
    m_accountStatusLabel->setObjectName(QStringLiteral("cachedAccountInfo"));
    m_fixedForm->addRow(static_cast<QWidget*>(nullptr), m_accountStatusLabel);
    m_sessionField = makeField(QStringLiteral("namingSession"), QStringLiteral("可选，例如：晚场"));
    m_fixedForm->addRow(QStringLiteral("场次备注（选填）"), m_sessionField);
    m_customTextField = makeField(QStringLiteral("tagText"), QString());
    m_fixedForm->addRow(QStringLiteral("自定义文字"), m_customTextField);
    // Each row that has a label widget gets a minimum width of 128 px so the fields line up. The
    // error and status rows have no label and are skipped.
    for (int row = 0; row < m_fixedForm->rowCount(); ++row) {
        if (QLayoutItem* label = m_fixedForm->itemAt(row, QFormLayout::LabelRole); label && label->widget())
            label->widget()->setMinimumWidth(128);
    }
    // The project error row stays hidden until showValidationError reveals it.
    m_fixedForm->setRowVisible(m_projectError, false);
    m_fixedPanel->hide();
    layout->addWidget(m_fixedPanel);

    m_advancedToggle = new ui::Button(QStringLiteral("高级设置"));
    m_advancedToggle->setObjectName(QStringLiteral("namingAdvancedToggle"));
    m_advancedToggle->setCheckable(true);
    layout->addWidget(m_advancedToggle, 0, Qt::AlignLeft);

    m_advancedPanel = new QWidget;
    m_advancedPanel->setObjectName(QStringLiteral("namingAdvanced"));
    auto* advanced = new QVBoxLayout(m_advancedPanel);
    advanced->setContentsMargins(0, 0, 0, 0);
    advanced->setSpacing(8);
    auto* arrangement = new QFormLayout;
    arrangement->setSpacing(10);
    m_presetChoice = new fluent::basicinput::ComboBox;
    m_presetChoice->addItem(QStringLiteral("账号优先"));
    m_presetChoice->addItem(QStringLiteral("日期优先"));
    m_presetChoice->addItem(QStringLiteral("自定义"));
    arrangement->addRow(QStringLiteral("排列预设"), m_presetChoice);
    m_separatorChoice = new fluent::basicinput::ComboBox;
    m_separatorChoice->setObjectName(QStringLiteral("namingSeparator"));
    m_separatorChoice->addItem(QStringLiteral("_（下划线）"), QStringLiteral("_"));
    m_separatorChoice->addItem(QStringLiteral("-（短横线）"), QStringLiteral("-"));
    m_separatorChoice->addItem(QStringLiteral("\u2423（空格）"), QStringLiteral(" "));
    arrangement->addRow(QStringLiteral("分隔符"), m_separatorChoice);
    advanced->addLayout(arrangement);
    m_tagFormatForm = new QFormLayout;
    m_tagFormatChoice = new fluent::basicinput::ComboBox;
    m_tagFormatChoice->setObjectName(QStringLiteral("tagFormat"));
    m_tagFormatForm->addRow(QStringLiteral("标签格式"), m_tagFormatChoice);
    advanced->addLayout(m_tagFormatForm);
    auto* restoreRow = new QHBoxLayout;
    auto* restore = new ui::Button(QStringLiteral("恢复默认排列"));
    restore->setObjectName(QStringLiteral("restoreTagOrder"));
    restoreRow->addWidget(restore);
    restoreRow->addStretch();
    advanced->addLayout(restoreRow);
    // Restoring the default order calls applyPreset(false), the same call the preset box makes for
    // its first entry.
    connect(restore, &QAbstractButton::clicked, this, [this] { applyPreset(false); });
    m_advancedPanel->hide();
    layout->addWidget(m_advancedPanel);

    m_errorLabel = new QLabel;
    m_errorLabel->setObjectName(QStringLiteral("namingError"));
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setTextFormat(Qt::PlainText);
    m_errorLabel->setStyleSheet(QStringLiteral("color:#FFABBC;"));
    // Starting with empty text also leaves the error line out of the Tab chain.
    setErrorText(QString());
    layout->addWidget(m_errorLabel);
    layout->addStretch();

    m_previewFrame = new QFrame;
    m_previewFrame->setObjectName(QStringLiteral("namingPreview"));
    auto* preview = new QVBoxLayout(m_previewFrame);
    preview->setContentsMargins(12, 12, 12, 12);
    preview->setSpacing(6);
    preview->addWidget(namingRoleLabel(QStringLiteral("文件名预览"), QStringLiteral("heading")));
    m_previewLabel = new QLabel;
    m_previewLabel->setObjectName(QStringLiteral("filenamePreview"));
    m_previewLabel->setWordWrap(true);
    m_previewLabel->setTextFormat(Qt::PlainText);
    m_previewLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    preview->addWidget(m_previewLabel);
    m_previewParts = namingRoleLabel(QString(), QStringLiteral("helper"));
    m_previewParts->setObjectName(QStringLiteral("previewParts"));
    m_previewParts->hide();
    preview->addWidget(m_previewParts);
    m_previewNote = namingRoleLabel(QString(), QStringLiteral("helper"));
    m_previewNote->setObjectName(QStringLiteral("previewNote"));
    preview->addWidget(m_previewNote);
    // Built last but inserted at index 1, so the preview sits directly below the enable checkbox.
    layout->insertWidget(1, m_previewFrame);

    m_selectedTagHelp = namingRoleLabel(QString(), QStringLiteral("helper"));
    m_selectedTagHelp->setObjectName(QStringLiteral("selectedTagHelp"));
    // Parented to the editor but kept out of the layout, and hidden.
    m_selectedTagHelp->setParent(this);
    m_selectedTagHelp->hide();
}

void NamingEditor::connectControls() {
    // One shared handler for the switch, the separator and the text fields; it does nothing while
    // m_updating is set.
    const auto preview = [this] {
        if (!m_updating) refreshPreview();
    };
    connect(m_enableCheck, &QCheckBox::toggled, this, preview);
    connect(m_separatorChoice, &QComboBox::currentIndexChanged, this, preview);
    for (fluent::textfields::LineEdit* field : {m_projectField, m_accountField, m_sessionField}) {
        connect(field, &QLineEdit::textChanged, this, preview);
        // The whole config is validated only when editing of a field finishes, not on each
        // keystroke. config() also writes every control back into m_heldConfig as it does so.
        connect(field, &QLineEdit::editingFinished, this, [this] {
            if (m_updating) return;
            setErrorText(QString::fromStdString(validateNamingConfig(config())));
        });
    }
    connect(m_addTagButton, &QAbstractButton::clicked, this, [this] { popUpTagMenu(); });
    for (QAction* action : m_tagActions)
        connect(action, &QAction::triggered, this, [this, action] { addTag(action->property("field").toString()); });
    // activated fires only on a user choice. Index 2 ("自定义") does nothing, and the
    // setCurrentIndex(2) in applyConfig does not trigger this handler.
    connect(m_presetChoice, &QComboBox::activated, this, [this](int index) {
        if (index == 0 || index == 1) applyPreset(index == 1);
    });
    connect(m_tagList, &QListWidget::currentRowChanged, this, [this] {
        if (m_updating) return;
        refreshTagControls();
        refreshPreview();
    });
    connect(m_tagList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { focusTagEditor(item); });
    connect(m_tagFormatChoice, &QComboBox::activated, this, [this] { applyTagFormat(); });
    // Custom text changes are applied even while m_updating is set, unlike the other fields.
    connect(m_customTextField, &QLineEdit::textChanged, this, [this] { applyTagText(); });
    connect(m_fixedToggle, &QToolButton::toggled, this, [this](bool checked) {
        m_fixedPanel->setVisible(checked);
        m_fixedToggle->setArrowType(checked ? Qt::DownArrow : Qt::RightArrow);
        // Opened by the rules as they load, the panel is simply there: the
        // dialog opens at its top, with its main switch in view. Opened later,
        // it is brought into view below its switch.
        if (checked && isVisible()) ui::bringIntoView(m_fixedToggle, m_fixedPanel);
    });
    connect(m_advancedToggle, &QAbstractButton::toggled, this, [this](bool checked) {
        m_advancedPanel->setVisible(checked);
        m_previewParts->setVisible(checked);
        m_advancedToggle->setText(checked ? QStringLiteral("收起高级设置") : QStringLiteral("高级设置"));
        // The preview's parts above grow or shrink with the section and shift
        // the toggle: the toggle the user pressed stays in view, the opened
        // section below it as far as the view allows.
        if (isVisible()) ui::bringIntoView(m_advancedToggle, checked ? m_advancedPanel : m_advancedToggle);
    });
}

void NamingEditor::popUpTagMenu() {
    // Aligns the menu's right edge with the button's right edge, 4 px below the button. For
    // example, a 120 px button and a 200 px menu hint give a corner at x = −80.
    const QPoint corner(m_addTagButton->width() - m_tagMenu->sizeHint().width(), m_addTagButton->height() + 4);
    m_tagMenu->popup(m_addTagButton->mapToGlobal(corner));
}

// The error line takes the focus so that a shown error is read; while it has
// nothing to say it is no Tab stop.
void NamingEditor::setErrorText(const QString& text) {
    // Emptied, it has nothing more to read: the keyboard moves on.
    if (text.isEmpty()) ui::passFocusOn(m_errorLabel);
    m_errorLabel->setText(text);
    m_errorLabel->setFocusPolicy(text.isEmpty() ? Qt::NoFocus : Qt::StrongFocus);
}

// Hiding goes through passFocusOn first, so focus leaves the row's field before the row
// disappears; showing just reveals the row.
void NamingEditor::setRowVisible(QFormLayout* form, QWidget* field, bool visible) {
    // A row the user's own change hides goes for good: the keyboard moves on.
    if (!visible) ui::passFocusOn(field);
    form->setRowVisible(field, visible);
}

void NamingEditor::applyConfig(NamingConfig config) {
    // Repair runs in steps. A non-object becomes the default config. An invalid config is kept
    // unchanged if the same config with "enabled" set to false would validate; otherwise the
    // default replaces it. A missing or empty profiles list gets one new profile, which is
    // selected.
    m_heldConfig = std::move(config);
    QString message;
    if (!m_heldConfig.is_object()) {
        m_heldConfig = defaultNamingConfig();
        message = kInvalidRuleMessage;
    }
    if (!validateNamingConfig(m_heldConfig).empty()) {
        NamingConfig disabled = m_heldConfig;
        disabled["enabled"] = false;
        if (!validateNamingConfig(disabled).empty()) {
            m_heldConfig = defaultNamingConfig();
            message = kInvalidRuleMessage;
        }
    }
    if (!m_heldConfig.contains("profiles") || m_heldConfig["profiles"].empty()) {
        nlohmann::json profile = newProfile();
        m_heldConfig["selectedProfile"] = profile["id"];
        m_heldConfig["profiles"] = nlohmann::json::array({std::move(profile)});
    }

    m_updating = true;
    // The account source is forced to "automatic" on every load.
    m_heldConfig["accountSource"] = "automatic";
    m_enableCheck->setChecked(m_heldConfig.value("enabled", false));
    m_sessionField->setText(jsonToQString(m_heldConfig.value("sessionLabel", nlohmann::json(""))));
    // The match is exact and case-sensitive. A separator that is not one of the three items yields
    // index −1, leaving no item selected.
    m_separatorChoice->setCurrentIndex(
        m_separatorChoice->findData(jsonToQString(m_heldConfig.value("separator", nlohmann::json("_"))), Qt::UserRole,
                                    Qt::MatchExactly | Qt::MatchCaseSensitive));
    // After any load the preset shows "自定义", whatever order the tags have.
    m_presetChoice->setCurrentIndex(2);
    m_updating = false;

    // Profile fields load before the tag list and preview so that the preview is built from the
    // loaded project and account.
    loadProfileFields();
    rebuildTagList();
    refreshPreview();
    // The fixed panel opens on load only when the rule uses a project tag and the project field is
    // empty. The toggle's handler scrolls only when the editor is visible, so a load before
    // showing does not move the view.
    m_fixedToggle->setChecked(hasNamingTag(m_heldConfig, "project") && m_projectField->text().isEmpty());
    // The repair message is set after everything else has loaded.
    if (!message.isEmpty()) setErrorText(message);
}

void NamingEditor::loadProfileFields() {
    // Looks for the profile whose id equals selectedProfile; with duplicate ids, the last match
    // wins. If none matches and there are 1 to 99 profiles, a new profile is appended and
    // selected. With 100 or more, none is selected, and the project and account fields are emptied
    // and disabled.
    m_updating = true;
    m_selectedProfileIndex = -1;
    nlohmann::json& profiles = m_heldConfig["profiles"];
    const nlohmann::json selected = m_heldConfig.value("selectedProfile", nlohmann::json());
    for (size_t i = 0; i < profiles.size(); ++i) {
        if (profiles[i].is_object() && profiles[i].value("id", nlohmann::json()) == selected)
            m_selectedProfileIndex = int(i);
    }
    if (m_selectedProfileIndex < 0 && !profiles.empty() && profiles.size() < 100) {
        nlohmann::json profile = newProfile();
        m_heldConfig["selectedProfile"] = profile["id"];
        profiles.push_back(std::move(profile));
        m_selectedProfileIndex = int(profiles.size()) - 1;
    }
    const bool hasProfile = m_selectedProfileIndex >= 0;
    m_projectField->setText(
        hasProfile ? jsonToQString(profiles[size_t(m_selectedProfileIndex)].value("project", nlohmann::json("")))
                   : QString());
    m_accountField->setText(m_automaticAccountName);
    ui::setEnabledKeepingFocusPlace(m_projectField, hasProfile, ui::FocusLoss::StateChange);
    ui::setEnabledKeepingFocusPlace(m_accountField, hasProfile, ui::FocusLoss::StateChange);
    m_accountStatusLabel->setText(m_accountStatus);
    setRowVisible(m_fixedForm, m_accountStatusLabel,
                  hasNamingTag(m_heldConfig, "account") && m_automaticAccountName.isEmpty());
    m_updating = false;
}

void NamingEditor::storeProfileFields() {
    nlohmann::json& profiles = m_heldConfig["profiles"];
    // Writes nothing when no profile is selected or the index is past the end. The stored account
    // always comes from the automatic name, not from the field.
    if (m_selectedProfileIndex < 0 || size_t(m_selectedProfileIndex) >= profiles.size()) return;
    nlohmann::json& profile = profiles[size_t(m_selectedProfileIndex)];
    profile["project"] = m_projectField->text().toStdString();
    profile["account"] = m_automaticAccountName.toStdString();
    m_heldConfig["selectedProfile"] = profile["id"];
}

// Not const: the controls' current state is merged into m_heldConfig, so each call returns the
// latest edits and also changes the held config.
NamingConfig NamingEditor::config() {
    storeProfileFields();
    m_heldConfig["enabled"] = m_enableCheck->isChecked();
    m_heldConfig["sessionLabel"] = m_sessionField->text().toStdString();
    m_heldConfig["separator"] = m_separatorChoice->currentData(Qt::UserRole).toString().toStdString();
    syncTagsFromList();
    return m_heldConfig;
}

void NamingEditor::setAutomaticAccount(const QString& accountName, const QString& status) {
    // An unchanged name and status return early, so repeated reports cause no refresh.
    if (accountName == m_automaticAccountName && status == m_accountStatus) return;
    m_automaticAccountName = accountName;
    m_accountStatus = status;
    // The text field is filled under m_updating so that its textChanged handler does not refresh;
    // the refreshPreview at the end does it once.
    m_updating = true;  // the field's change handler would refresh once more
    m_accountField->setText(accountName);
    m_updating = false;
    m_accountStatusLabel->setText(status);
    setRowVisible(m_fixedForm, m_accountStatusLabel, hasNamingTag(m_heldConfig, "account") && accountName.isEmpty());
    refreshPreview();
}

void NamingEditor::showValidationError(const QString& message) {
    // A message that begins with "项目：" counts as a project error. The panel opens, the general
    // line is cleared, and the message appears under the project field, which takes focus and is
    // scrolled into view with it. Any other message goes to the general line, which takes focus.
    if (message.startsWith(QStringLiteral("项目："))) {
        m_fixedToggle->setChecked(true);
        setErrorText(QString());
        m_projectError->setText(message);
        setRowVisible(m_fixedForm, m_projectError, true);
        m_projectField->setFocus();
        ui::bringIntoView(m_projectField, m_projectError);
        return;
    }
    showNotice(message);
    m_errorLabel->setFocus();
}

void NamingEditor::showNotice(const QString& message) {
    // Clears and hides the project error before filling the general line, so the two never show at
    // once. Focus is not moved here; the line is only scrolled into view.
    m_projectError->clear();
    setRowVisible(m_fixedForm, m_projectError, false);
    setErrorText(message);
    ui::bringIntoView(m_errorLabel);
}

}  // namespace tovask::materials

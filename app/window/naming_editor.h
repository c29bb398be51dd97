#pragma once

// The editor of the recording-material naming rule: switch, tag chips with
// add menu, arrangement presets, tag formats, fixed contents (project,
// account, session remark, custom text) and a live file-name preview. It keeps
// its own copy of the rule and emits nothing: the owner pulls the result with
// config() and pushes in the account name and validation messages.
//
// The tag operations live in naming_editor_tags.cpp, the preview in
// naming_editor_preview.cpp.

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include "app/recording/naming/naming_config.h"

class QAction;
class QFormLayout;
class QFrame;
class QLabel;
class QListWidgetItem;
class QToolButton;

namespace fluent::basicinput {
class CheckBox;
class ComboBox;
}  // namespace fluent::basicinput
namespace fluent::textfields {
class LineEdit;
}

namespace tovask::ui {
class Button;
class Menu;
}  // namespace tovask::ui

namespace tovask::materials {

class TagOrderList;

class NamingEditor : public QWidget {
public:
    explicit NamingEditor(NamingConfig config, QWidget* parent = nullptr);
    ~NamingEditor() override;

    void applyConfig(NamingConfig config);
    // Writes the controls into the held rule and returns a copy of it.
    NamingConfig config();
    void setAutomaticAccount(const QString& accountName, const QString& status);
    // Project messages ("项目：…") go under the project field, every other one
    // into the general error line.
    void showValidationError(const QString& message);
    // A message that comes by itself (a recovery's outcome): in the general
    // error line, shown as far as the control the user is on stays in view,
    // without taking the focus from it.
    void showNotice(const QString& message);

    void loadProfileFields();
    void storeProfileFields();

    // Tags (naming_editor_tags.cpp).
    void rebuildTagList();
    void syncTagsFromList();
    void refreshTagControls();
    void addTag(const QString& field);
    void moveTag(int from, int to);
    void removeTag(int row);
    void applyPreset(bool dateFirst);
    void focusTagEditor(QListWidgetItem* item);
    void applyTagFormat();
    void applyTagText();

    // Preview (naming_editor_preview.cpp).
    void refreshPreview();

    int selectedProfileIndexForTesting() const { return m_selectedProfileIndex; }
    const QList<QAction*>& tagActionsForTesting() const { return m_tagActions; }
    ui::Menu* tagMenuForTesting() const { return m_tagMenu; }

private:
    void buildUi();
    void connectControls();
    void popUpTagMenu();
    void updateFixedRows();
    void setRowVisible(QFormLayout* form, QWidget* field, bool visible);
    void setErrorText(const QString& text);

    NamingConfig m_heldConfig;
    int m_selectedProfileIndex = -1;
    bool m_updating = false;
    fluent::basicinput::CheckBox* m_enableCheck = nullptr;
    fluent::basicinput::ComboBox* m_presetChoice = nullptr;
    fluent::basicinput::ComboBox* m_separatorChoice = nullptr;
    fluent::basicinput::ComboBox* m_tagFormatChoice = nullptr;
    fluent::textfields::LineEdit* m_projectField = nullptr;
    fluent::textfields::LineEdit* m_accountField = nullptr;
    fluent::textfields::LineEdit* m_sessionField = nullptr;
    fluent::textfields::LineEdit* m_customTextField = nullptr;
    TagOrderList* m_tagList = nullptr;
    QLabel* m_previewLabel = nullptr;
    QLabel* m_errorLabel = nullptr;
    QLabel* m_selectedTagHelp = nullptr;
    QLabel* m_previewParts = nullptr;
    QLabel* m_previewNote = nullptr;
    QFrame* m_previewFrame = nullptr;
    QWidget* m_advancedPanel = nullptr;
    QWidget* m_fixedPanel = nullptr;
    QToolButton* m_fixedToggle = nullptr;
    ui::Button* m_advancedToggle = nullptr;
    ui::Button* m_addTagButton = nullptr;
    ui::Menu* m_tagMenu = nullptr;
    QList<QAction*> m_tagActions;
    QFormLayout* m_tagFormatForm = nullptr;
    QFormLayout* m_fixedForm = nullptr;
    QString m_automaticAccountName;
    QString m_accountStatus = QStringLiteral("等待 Webcast Mate 读取账号名称");
    QLabel* m_accountStatusLabel = nullptr;
    QLabel* m_projectError = nullptr;
};

}  // namespace tovask::materials

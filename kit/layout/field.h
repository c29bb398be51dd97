#pragma once

// A form row around one editor: caption with an optional required marker,
// helper text and a validation line (state icon and message). Forwards focus
// to the editor and names it for assistive technology while it has no name of
// its own.

#include <QPointer>
#include <QWidget>

#include "kit/core/fluent_element.h"
#include "kit/core/qml_plus.h"
#include "kit/core/widget_ownership.h"

class QHBoxLayout;
class QVBoxLayout;

namespace fluent {
class FontIcon;
}
namespace fluent::textfields {
class Label;
}

namespace fluent::layout {

class Field : public QWidget, public FluentElement, public QMLPlus {
    Q_OBJECT
    Q_PROPERTY(QString labelText READ labelText WRITE setLabelText NOTIFY labelTextChanged)
    Q_PROPERTY(bool required READ isRequired WRITE setRequired NOTIFY requiredChanged)
    Q_PROPERTY(QString helperText READ helperText WRITE setHelperText NOTIFY helperTextChanged)
    Q_PROPERTY(
        QString validationMessage READ validationMessage WRITE setValidationMessage NOTIFY validationMessageChanged)
    Q_PROPERTY(
        ValidationState validationState READ validationState WRITE setValidationState NOTIFY validationStateChanged)
    Q_PROPERTY(QWidget* editor READ editor WRITE setEditor NOTIFY editorChanged)
public:
    enum class ValidationState { None = 0, Error = 1, Warning = 2, Success = 3 };
    Q_ENUM(ValidationState)

    explicit Field(QWidget* parent = nullptr);
    ~Field() override;

    QString labelText() const { return m_labelText; }
    void setLabelText(const QString& text);
    bool isRequired() const { return m_required; }
    void setRequired(bool required);
    QString helperText() const { return m_helperText; }
    void setHelperText(const QString& text);
    QString validationMessage() const { return m_validationMessage; }
    void setValidationMessage(const QString& text);
    ValidationState validationState() const { return m_validationState; }
    void setValidationState(ValidationState state);

    QWidget* editor() const { return m_editor.widget.data(); }
    void setEditor(QWidget* widget) { setEditor(widget, WidgetOwnership::Borrowed); }
    // Refused (false) for the field itself or an ancestor, and for the current
    // editor with another ownership.
    bool setEditor(QWidget* widget, WidgetOwnership ownership);
    WidgetOwnership editorOwnership() const { return m_editor.widget ? m_editor.ownership : WidgetOwnership::Borrowed; }

    // The state's glyph (empty for None) and colour.
    static QString glyphFor(ValidationState state);
    QColor colorFor(ValidationState state) const;

    void onThemeChanged() override;

signals:
    void labelTextChanged(const QString& text);
    void requiredChanged(bool required);
    void helperTextChanged(const QString& text);
    void validationMessageChanged(const QString& text);
    void validationStateChanged(fluent::layout::Field::ValidationState state);
    void editorChanged(QWidget* widget);
    void editorOwnershipChanged(fluent::WidgetOwnership ownership);

private:
    void syncCaption();
    void syncHelperAndStatus();
    void syncVisuals();
    void syncAccessibility();
    void releaseEditor(OwnedRelease owned);
    void forgetNames();
    void onEditorDestroyed();

    QVBoxLayout* m_layout = nullptr;
    QWidget* m_captionRow = nullptr;
    QHBoxLayout* m_captionLayout = nullptr;
    textfields::Label* m_caption = nullptr;
    textfields::Label* m_requiredMarker = nullptr;
    QWidget* m_editorHost = nullptr;
    QVBoxLayout* m_editorLayout = nullptr;
    textfields::Label* m_helper = nullptr;
    QWidget* m_statusRow = nullptr;
    QHBoxLayout* m_statusLayout = nullptr;
    FontIcon* m_statusIcon = nullptr;
    textfields::Label* m_status = nullptr;

    QString m_labelText;
    QString m_helperText;
    QString m_validationMessage;
    bool m_required = false;
    ValidationState m_validationState = ValidationState::None;
    AdoptedWidget m_editor;
    QString m_editorOwnName;  // the editor's accessible name when it was adopted
    QString m_lastGivenName;  // the name the field last gave it
    bool m_managesName = false;
};

}  // namespace fluent::layout

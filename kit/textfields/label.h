#pragma once

// The kit's text label: type-ramp font, one of seven text-colour roles, elision
// to the available width with the full text in a tool tip, and a Copy / Select
// All menu when its text is selectable.

#include <QLabel>
#include <QPointer>

#include "kit/core/fluent_element.h"
#include "kit/core/qml_plus.h"
#include "kit/core/typography.h"

namespace fluent::status_info {
class ToolTip;
}

namespace fluent::textfields {

class Label : public QLabel, public FluentElement, public QMLPlus {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(
        Typography::FontRole fluentTypography READ fluentTypography WRITE setFluentTypography NOTIFY typographyChanged)
    Q_PROPERTY(Qt::TextElideMode textElideMode READ textElideMode WRITE setTextElideMode NOTIFY textElideModeChanged)
public:
    explicit Label(const QString& text, QWidget* parent = nullptr);
    explicit Label(QWidget* parent = nullptr);
    ~Label() override;

    // The full text; the QLabel shows the elided form.
    QString text() const { return m_text; }
    Typography::FontRole fluentTypography() const { return m_fluentTypography; }
    Qt::TextElideMode textElideMode() const { return m_textElideMode; }
    // 0: textPrimary through the palette; 1 textPrimary, 2 textSecondary, 3 textTertiary,
    // 4 textDisabled, 5 textOnAccent, 6 textAccentPrimary (others: textPrimary) through the style sheet.
    int textColorRole() const { return m_textColorRole; }
    bool isElided() const { return m_elided; }

    void setFluentTypography(Typography::FontRole role);
    // An explicit font: the type ramp no longer drives the font until setFluentTypography.
    void setFont(const QFont& font);
    void setTextColorRole(int role);
    void setTextElideMode(Qt::TextElideMode mode);

    void onThemeChanged() override;

    // The style-sheet block that carries the colour of roles 1 to 6.
    static QString withoutColorBlock(const QString& styleSheet);
    static QString withColorBlock(const QString& styleSheet, const QColor& color);

public slots:
    void setText(const QString& text);

signals:
    void typographyChanged();
    void textElideModeChanged(Qt::TextElideMode mode);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyFont();
    void applyColor();
    void elideText();
    void positionToolTip();

    Typography::FontRole m_fluentTypography = Typography::FontRole::Body;
    QString m_text;
    int m_textColorRole = 0;
    Qt::TextElideMode m_textElideMode = Qt::ElideNone;
    bool m_fontExplicit = false;
    bool m_elided = false;
    QString m_spokenName;  // the accessible name the label last gave itself
    QPointer<status_info::ToolTip> m_elideToolTip;
};

}  // namespace fluent::textfields

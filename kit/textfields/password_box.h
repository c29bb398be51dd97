/*
 * Declares the password field whose password property is simply the LineEdit text, so
 * passwordChanged fires from textChanged. The private helpers share the reveal flag and mode; the
 * .cpp runs them in order from setters, events and the reveal button. revealButton() exposes the
 * child button created in the constructor.
 */
#pragma once

// The kit's password field: a masked LineEdit with an optional header and an
// eye button that shows the password only while it is held down. The reveal
// mode decides whether peeking is possible, never or always shown.

#include <QString>

#include "kit/textfields/line_edit.h"

namespace fluent {
class AnchorLayout;
}

namespace fluent::textfields {

class PasswordBox : public LineEdit {
    Q_OBJECT
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString header READ header WRITE setHeader NOTIFY headerChanged)
    Q_PROPERTY(PasswordRevealMode passwordRevealMode READ passwordRevealMode WRITE setPasswordRevealMode NOTIFY
                   passwordRevealModeChanged)
public:
    // Peek lets the eye button show the text while held; Hidden never shows it; Visible always
    // shows it.
    enum class PasswordRevealMode { Peek = 0, Hidden = 1, Visible = 2 };
    Q_ENUM(PasswordRevealMode)

    explicit PasswordBox(QWidget* parent = nullptr);
    ~PasswordBox() override;

    QString password() const { return text(); }
    QString header() const { return m_header; }
    PasswordRevealMode passwordRevealMode() const { return m_passwordRevealMode; }
    // True only during an active peek, never in Visible mode.
    bool isRevealed() const { return m_revealed; }
    // Owned by the box as a child widget.
    basicinput::Button* revealButton() const { return m_revealButton; }

    void setHeader(const QString& header);
    void setPasswordRevealMode(PasswordRevealMode mode);

    QSize sizeHint() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void onThemeChanged() override;

public slots:
    void setPassword(const QString& password);

signals:
    void passwordChanged(const QString& password);
    void headerChanged();
    void passwordRevealModeChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool canReveal() const;
    int headerOffset() const;
    void setRevealed(bool on);
    void endPeek();
    void applyEchoMode();
    void createRevealButton();
    void updateRevealButton();
    void layoutRevealButton();
    void updateTextMargins();
    void onTextChanged(const QString& text);

    QString m_header;
    // The reveal mode defaults to Peek.
    PasswordRevealMode m_passwordRevealMode = PasswordRevealMode::Peek;
    basicinput::Button* m_revealButton = nullptr;
    // Anchors the reveal button inside the box.
    AnchorLayout* m_revealLayout = nullptr;
    // Set only in Peek mode while the button is held and canReveal() holds.
    bool m_revealed = false;
    // Hover, focus and press flags only feed the frame's painted state.
    bool m_hovered = false;
    bool m_focused = false;
    bool m_pressed = false;
};

}  // namespace fluent::textfields

#pragma once

// A Button that opens a menu below itself on a left press or a key, looks
// pressed while the menu is open, and draws a chevron at its trailing edge
// that dips when pressed. The menu is not owned.

#include <QList>
#include <QMetaObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <functional>

#include "kit/basicinput/button.h"

#include <QMenu>
class QPropertyAnimation;

namespace fluent::basicinput {

namespace detail {

// The menu link of the drop-down and split buttons: a guarded, not owned menu
// whose show and hide drive the button's open state; a destroyed menu leaves
// the button as a plain button.
class ButtonMenuLink {
public:
    ButtonMenuLink(Button* button, std::function<void(bool open)> setOpen, std::function<void()> menuChanged);
    ~ButtonMenuLink();
    ButtonMenuLink(const ButtonMenuLink&) = delete;
    ButtonMenuLink& operator=(const ButtonMenuLink&) = delete;

    QMenu* menu() const { return m_menu.data(); }
    // Clears the open state, links the new menu, opens when it is showing
    // already, posts the accessibility changes and reports menuChanged.
    void setMenu(QMenu* menu);

private:
    void disconnectMenu();

    Button* m_button;
    std::function<void(bool)> m_setOpen;
    std::function<void()> m_menuChanged;
    QPointer<QMenu> m_menu;
    QList<QMetaObject::Connection> m_connections;
};

}  // namespace detail

class DropDownButton : public Button {
    Q_OBJECT
    Q_PROPERTY(QMenu* menu READ menu WRITE setMenu NOTIFY menuChanged)
    Q_PROPERTY(bool isOpen READ isOpen WRITE setOpen NOTIFY openChanged)
    Q_PROPERTY(QString chevronGlyph READ chevronGlyph WRITE setChevronGlyph NOTIFY chevronChanged)
    Q_PROPERTY(QString iconFontFamily READ iconFontFamily WRITE setIconFontFamily NOTIFY chevronChanged)
    Q_PROPERTY(int chevronSize READ chevronSize WRITE setChevronSize NOTIFY chevronChanged)
    Q_PROPERTY(QPoint chevronOffset READ chevronOffset WRITE setChevronOffset NOTIFY chevronChanged)
    Q_PROPERTY(double pressProgress READ pressProgress WRITE setPressProgress)
public:
    explicit DropDownButton(QWidget* parent = nullptr);
    explicit DropDownButton(const QString& text, QWidget* parent = nullptr);
    ~DropDownButton() override;

    // Null once the menu is destroyed.
    QMenu* menu() const { return m_menuLink.menu(); }
    bool isOpen() const { return m_isOpen; }
    QString chevronGlyph() const { return m_chevronGlyph; }
    QString iconFontFamily() const { return m_iconFontFamily; }
    int chevronSize() const { return m_chevronSize; }
    QPoint chevronOffset() const { return m_chevronOffset; }
    double pressProgress() const { return m_pressProgress; }

    void setMenu(QMenu* menu);
    // The visual and accessibility state only; the menu's own signals drive it.
    void setOpen(bool open);
    void setChevronGlyph(const QString& glyph);
    void setIconFontFamily(const QString& family);
    void setChevronSize(int size);
    void setChevronOffset(const QPoint& offset);
    // Clamped to 0..1.
    void setPressProgress(double progress);

    // Width kept free for the chevron at the trailing edge.
    int chevronAreaWidth() const;
    // The chevron's square for the current press progress.
    QRectF chevronRect() const;
    QPropertyAnimation* pressAnimationForTesting() const { return m_pressAnimation; }

    QSize sizeHint() const override;
    QRectF contentRect(const QRectF& inner) const override;

signals:
    void menuChanged();
    void openChanged();
    void chevronChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void restartPressAnimation();

    detail::ButtonMenuLink m_menuLink;
    bool m_isOpen = false;
    QString m_chevronGlyph;
    QString m_iconFontFamily;
    int m_chevronSize = 12;
    QPoint m_chevronOffset{12, 0};
    double m_pressProgress = 0.0;
    QPropertyAnimation* m_pressAnimation = nullptr;
};

namespace detail {

// Opens the button's menu below it (right-aligned in right-to-left layouts),
// unless the button is disabled, has no menu or the menu is already showing.
void openButtonMenu(Button* button);

}  // namespace detail

}  // namespace fluent::basicinput

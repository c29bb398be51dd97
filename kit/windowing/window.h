#pragma once

// The kit's top-level window: no system caption, a title bar with caption
// buttons and a background the kit draws itself, one content widget below the
// title bar. The native chrome keeps the behaviour of a framed window. The
// backdrop (solid, Mica or acrylic) is the system's where it offers one and
// the kit's painted material otherwise; the outcome is published as the
// window's BackdropState for the views inside.

#include <QPoint>
#include <QWidget>
#include <memory>

#include "kit/core/fluent_element.h"
#include "kit/core/qml_plus.h"
#include "kit/windowing/backdrop_state.h"

namespace fluent::basicinput {
class Button;
}

namespace fluent::windowing {

class TitleBar;
class WindowChrome;
struct BackdropCapabilities;
class WindowPrivate;

class Window : public QWidget, public FluentElement, public QMLPlus {
    Q_OBJECT
    Q_PROPERTY(QWidget* contentWidget READ contentWidget WRITE setContentWidget)
    Q_PROPERTY(fluent::windowing::BackdropEffect backdropEffect READ backdropEffect WRITE setBackdropEffect NOTIFY
                   backdropEffectChanged)
public:
    explicit Window(QWidget* parent = nullptr);
    ~Window() override;

    QWidget* contentWidget() const;
    // The previous content widget is handed back without a parent, not deleted.
    void setContentWidget(QWidget* widget);

    BackdropEffect backdropEffect() const;
    void setBackdropEffect(BackdropEffect effect);
    BackdropState backdropState() const;
    BackdropCapabilities backdropCapabilities() const;

    TitleBar* titleBar() const;
    WindowChrome* chrome() const;
    basicinput::Button* minimizeButton() const;
    basicinput::Button* maximizeButton() const;
    basicinput::Button* closeButton() const;
    bool solidSwitchPendingForTesting() const;

    void onThemeChanged() override;

signals:
    void backdropEffectChanged(fluent::windowing::BackdropEffect effect);
    void backdropStateChanged(fluent::windowing::BackdropState state);
    void minimizeRequested();
    void maximizeRequested();
    void restoreRequested();
    void closeRequested();

public slots:
    void minimizeWindow();
    void toggleMaximizeRestore();
    void closeWindow();
    void updateChromeOptions();
    void syncTitleBarSystemInsets();
    void syncCaptionButtons();
    void syncCaptionButtonActivation(bool active);
    void handleTitleBarDragStarted(QPoint globalPos);
    void handleTitleBarDragMoved(QPoint globalPos);
    void handleTitleBarDragFinished();
    void handleTitleBarDoubleClicked(QPoint globalPos);
    void handleTitleBarContextMenuRequested(QPoint globalPos);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
    void changeEvent(QEvent* event) override;

private:
    friend class WindowPrivate;
    std::unique_ptr<WindowPrivate> d;
};

}  // namespace fluent::windowing

#pragma once

// A card with a clickable header (text and chevron) whose content opens and
// closes below it with an animated height. Inside a scroll area it keeps its
// header where it was in the viewport while the height changes.

#include <QPointer>
#include <memory>

#include "kit/core/widget_ownership.h"
#include "kit/layout/card.h"

class QVariantAnimation;

namespace fluent {
class FontIcon;
}
namespace fluent::basicinput {
class Button;
}
namespace fluent::textfields {
class Label;
}

namespace fluent::layout {

class Divider;
class ExpanderScrollAnchor;

class Expander : public Card {
    Q_OBJECT
    Q_PROPERTY(QString headerText READ headerText WRITE setHeaderText NOTIFY headerTextChanged)
    Q_PROPERTY(QWidget* contentWidget READ contentWidget WRITE setContentWidget NOTIFY contentWidgetChanged)
    Q_PROPERTY(bool expanded READ isExpanded WRITE setExpanded NOTIFY expandedChanged)
    Q_PROPERTY(bool animationEnabled READ animationEnabled WRITE setAnimationEnabled NOTIFY animationEnabledChanged)
public:
    static constexpr int kHeaderHeight = 44;

    explicit Expander(QWidget* parent = nullptr);
    ~Expander() override;

    QString headerText() const { return m_headerText; }
    void setHeaderText(const QString& text);

    QWidget* contentWidget() const { return m_content.widget.data(); }
    void setContentWidget(QWidget* widget) { setContentWidget(widget, WidgetOwnership::Borrowed); }
    // Refused (false) for the expander itself or one of its ancestors.
    bool setContentWidget(QWidget* widget, WidgetOwnership ownership);
    WidgetOwnership contentOwnership() const {
        return m_content.widget ? m_content.ownership : WidgetOwnership::Borrowed;
    }

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);

    bool animationEnabled() const { return m_animationEnabled; }
    void setAnimationEnabled(bool enabled);

    // 0 closed .. 1 open.
    double progress() const { return m_progress; }
    // The height for a clip height: 44 closed, else clip + 45.
    static int heightForClip(int clip);

    basicinput::Button* headerButton() const { return m_header; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void onThemeChanged() override;

    QVariantAnimation* animationForTesting() const { return m_animation; }
    void applyProgressForTesting(double progress) { applyProgress(progress); }

signals:
    void headerTextChanged(const QString& text);
    void contentWidgetChanged(QWidget* widget);
    void contentOwnershipChanged(fluent::WidgetOwnership ownership);
    void expandedChanged(bool expanded);
    void animationEnabledChanged(bool enabled);
    void expansionTransitionStarted(bool expanding);
    void expansionTransitionFinished(bool expanded);
    void layoutHeightChanged(int height);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void toggle() { setExpanded(!m_expanded); }
    void applyProgress(double progress);
    void layoutChildren();
    int measureContent();
    void animateTo(double target);
    void reevaluateMotion();
    void finishTransition();
    void releaseContent(OwnedRelease owned);  // gives a living content back by its ownership
    void onContentDestroyed();
    int clipHeight() const;

    basicinput::Button* m_header = nullptr;
    textfields::Label* m_headerLabel = nullptr;
    FontIcon* m_chevron = nullptr;
    Divider* m_divider = nullptr;
    QWidget* m_clip = nullptr;
    QVariantAnimation* m_animation = nullptr;

    QString m_headerText;
    AdoptedWidget m_content;
    bool m_expanded = false;
    bool m_animationEnabled = true;
    double m_progress = 0.0;
    int m_contentHeight = 0;
    int m_lastLayoutHeight = -1;
    std::unique_ptr<ExpanderScrollAnchor> m_anchor;
};

}  // namespace fluent::layout

#pragma once

// A loading surface covering its parent while the content behind it is
// prepared: branded (canvas with accent glows, icon, title, subtitle, status
// line, percentage and a thin bar along the bottom) or simple (icon, ring and
// status line). While shown it is a modal cover for its parent: it takes the
// focus, swallows input aimed at the parent's other widgets and gives the
// focus back when it hides. One splash per parent: showing one hides the others
// in the same region, which emit replaced().

#include <QIcon>
#include <QWidget>
#include <memory>

#include "kit/core/fluent_element.h"
#include "kit/core/qml_plus.h"

namespace fluent::status_info {

class ProgressBar;
class ProgressRing;
class SplashScreenPrivate;

class SplashScreen : public QWidget, public FluentElement, public QMLPlus {
    Q_OBJECT
public:
    enum class Presentation { Branded = 0, Simple = 1 };
    Q_ENUM(Presentation)

private:
    Q_PROPERTY(Presentation presentation READ presentation WRITE setPresentation NOTIFY presentationChanged)
    Q_PROPERTY(QIcon icon READ icon WRITE setIcon NOTIFY iconChanged)
    Q_PROPERTY(QSize iconSize READ iconSize WRITE setIconSize NOTIFY iconSizeChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString subtitle READ subtitle WRITE setSubtitle NOTIFY subtitleChanged)
    Q_PROPERTY(QWidget* transitionTarget READ transitionTarget WRITE setTransitionTarget NOTIFY transitionTargetChanged)
    Q_PROPERTY(int progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(bool indeterminate READ indeterminate WRITE setIndeterminate NOTIFY indeterminateChanged)

public:
    class BrandLabel;

    explicit SplashScreen(QWidget* parent = nullptr);
    ~SplashScreen() override;

    Presentation presentation() const;
    void setPresentation(Presentation presentation);
    QIcon icon() const;
    void setIcon(const QIcon& icon);
    QSize iconSize() const;
    // Each side at least 1.
    void setIconSize(const QSize& size);
    QString text() const;
    void setText(const QString& text);
    QString title() const;
    void setTitle(const QString& title);
    QString subtitle() const;
    void setSubtitle(const QString& subtitle);
    QWidget* transitionTarget() const;
    // Refuses the splash itself and its descendants.
    void setTransitionTarget(QWidget* target);
    int progress() const;
    // Clamped to 0..100.
    void setProgress(int percent);
    bool indeterminate() const;
    void setIndeterminate(bool indeterminate);

    // Fades the splash out (the icon travelling to the transition target when
    // there is a usable one), then hides it and emits dismissed(). Nothing when
    // hidden or already dismissing.
    void dismiss();
    bool isDismissing() const;

    ProgressBar* progressBarForTesting() const;
    ProgressRing* progressRingForTesting() const;
    QWidget* statusLabelForTesting() const;
    QWidget* percentageLabelForTesting() const;
    QWidget* titleLabelForTesting() const;
    QRect iconRectForTesting() const;
    double revealProgressForTesting() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void onThemeChanged() override;

signals:
    void presentationChanged(fluent::status_info::SplashScreen::Presentation presentation);
    void iconChanged(const QIcon& icon);
    void iconSizeChanged(const QSize& size);
    void textChanged(const QString& text);
    void titleChanged(const QString& title);
    void subtitleChanged(const QString& subtitle);
    void transitionTargetChanged(QWidget* target);
    void progressChanged(int progress);
    void indeterminateChanged(bool indeterminate);
    void dismissed();
    void replaced();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    friend class SplashScreenPrivate;
    std::unique_ptr<SplashScreenPrivate> const d;
};

}  // namespace fluent::status_info

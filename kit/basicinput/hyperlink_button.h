#pragma once

// A link-style button: opens its URL with the desktop's handler and reports
// the link as traversed to accessibility clients.

#include <QUrl>

#include "kit/basicinput/button.h"

namespace fluent::basicinput {

class HyperlinkButton : public Button {
    Q_OBJECT
    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(bool showUnderline READ showUnderline WRITE setShowUnderline NOTIFY showUnderlineChanged)
public:
    explicit HyperlinkButton(const QString& text = QString(), QWidget* parent = nullptr);
    ~HyperlinkButton() override;

    QUrl url() const { return m_url; }
    bool showUnderline() const { return m_showUnderline; }
    // The URL was opened at least once since it was set.
    bool traversed() const { return m_traversed; }

    void setUrl(const QUrl& url);
    void setShowUnderline(bool on);

    void onThemeChanged() override;

signals:
    void urlChanged();
    void showUnderlineChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void openLink();

    QUrl m_url;
    bool m_showUnderline = false;
    bool m_traversed = false;
};

}  // namespace fluent::basicinput

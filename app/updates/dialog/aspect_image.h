#pragma once

// A release picture at the aspect ratio its resource record declares: the
// height is reserved from the first layout, before the file has arrived.

#include <QJsonObject>
#include <QLabel>
#include <QPixmap>

namespace tovask::updates {

class AspectImage : public QLabel {
    Q_OBJECT
public:
    explicit AspectImage(const QJsonObject& record, QWidget* parent = nullptr);
    ~AspectImage() override;

    // Shows the file when it is a WebP of exactly the declared pixel size.
    void loadFile(const QString& path);
    void relayout();

    bool hasPictureForTesting() const { return !m_source.isNull(); }
    // The size the file was decoded at.
    QSize decodedSizeForTesting() const { return m_source.size(); }

    // The declared size fitted inside the largest decode size, aspect kept.
    static QSize decodeSize(const QSize& declared);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QJsonObject m_record;
    QPixmap m_source;
};

}  // namespace tovask::updates

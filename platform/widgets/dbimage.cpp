#include "platform/widgets/dbimage.h"

#include "platform/widgets/jpegblob.h"

namespace widgets {

DBImage::DBImage(QWidget* parent) : PictureBox(parent) {
    connect(&m_link, &FieldLink::changed, this, &DBImage::reload);
}

void DBImage::bind(db::DataSource* source, const QString& fieldName) {
    m_link.setFieldName(fieldName);
    m_link.setDataSource(source);
}

void DBImage::reload() {
    // A hidden view reads its picture when it is shown.
    if (!isVisible()) {
        m_stale = true;
        return;
    }
    m_stale = false;
    db::Field* f = m_link.hasRow() ? m_link.field() : nullptr;
    // A picture as stored, already shown, is not read and decoded again (a
    // save of the row's other fields, for one).
    const db::BlobIdentity stored =
        f ? f->DataSet()->storedBlob(f->DataSet()->currentIndex(), f->Index()) : db::BlobIdentity();
    if (stored.valid() && stored == m_shown)
        return;
    GetJpegImageFromBlobField(this, f);
    m_shown = stored;
}

void DBImage::showEvent(QShowEvent* event) {
    PictureBox::showEvent(event);
    if (m_stale)
        reload();
}

bool DBImage::loadPictureFile(const QString& path, QString* error) {
    if (m_readOnly || !m_link.field())
        return false;
    PictureBox loaded;
    if (!loaded.loadFromFile(path, error))
        return false;
    bool ok = false;
    const QByteArray bytes = loaded.toJpeg(&ok);
    if (!ok || !m_link.write(bytes))
        return false;
    reload();
    return true;
}

bool DBImage::clearPicture() {
    if (m_readOnly || !m_link.field())
        return false;
    if (!m_link.write(QVariant()))
        return false;
    reload();
    return true;
}

} // namespace widgets

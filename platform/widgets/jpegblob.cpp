/*
 * Moves JPEG pictures between a PictureBox and a blob field: a missing or null field, or bytes
 * that do not load, empty the picture, and storing encodes before it touches the field.
 */
#include "platform/widgets/jpegblob.h"

namespace widgets {

void GetJpegImageFromBlobField(PictureBox* picture, const db::Field* field) {
    if (!field || field->IsNull() || !picture->loadJpeg(field->AsBytes()))
        picture->clear();
}

bool StoreJpegImageToBlobField(const PictureBox* picture, db::Field* field) {
    if (!field)
        return false;
    bool ok = false;
    const QByteArray bytes = picture->toJpeg(&ok);
    if (!ok)
        return false;
    return bytes.isEmpty() ? field->Clear() : field->setAsBytes(bytes);
}

} // namespace widgets

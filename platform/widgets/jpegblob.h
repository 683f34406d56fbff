#pragma once

#include "platform/db/field.h"
#include "platform/widgets/picturebox.h"

namespace widgets {

// Shows the JPEG held in a blob field; an empty field (or bytes that are no
// picture) empties the picture.
void GetJpegImageFromBlobField(PictureBox* picture, const db::Field* field);

// Stores the picture into the blob field of a row in edit state: a picture
// from JPEG data as its unchanged bytes, any other picture encoded as JPEG,
// an empty picture as an empty field. The new bytes are made before the field
// is touched, so a picture that cannot be encoded leaves the stored one in
// place. False when encoding or writing failed.
bool StoreJpegImageToBlobField(const PictureBox* picture, db::Field* field);

} // namespace widgets

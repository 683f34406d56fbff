#pragma once

#include "platform/db/datasource.h"
#include "platform/widgets/fieldlink.h"
#include "platform/widgets/picturebox.h"

namespace widgets {

// A picture view bound to a JPEG blob field: it shows the current row's
// picture, and a picture loaded into it is written into the row as JPEG
// (a JPEG file unchanged), putting the row into edit state.
class DBImage : public PictureBox {
    Q_OBJECT
public:
    explicit DBImage(QWidget* parent = nullptr);

    void bind(db::DataSource* source, const QString& fieldName);
    db::Field* field() const { return m_link.field(); }
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

    // Reads the file, then writes its JPEG bytes into the field (see
    // PictureBox for the turn and the reduction). A file that cannot be read,
    // or a read-only view, changes nothing and gives false; *error then says
    // why the file could not be read.
    bool loadPictureFile(const QString& path, QString* error = nullptr);
    // Empties the field (null).
    bool clearPicture();
    QString lastError() const { return m_link.lastError(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void reload();

    FieldLink m_link;
    bool m_readOnly = false;
    bool m_stale = false;     // the row changed while the view was hidden
    db::BlobIdentity m_shown; // the stored picture shown
};

} // namespace widgets

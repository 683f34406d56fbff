/*
 * Reads an .xlsx workbook, a zip archive of XML parts, into Sheets. readXlsx opens the archive and
 * finds the workbook part from the root relationships. It then reads the shared strings, the cell
 * styles that show numbers as dates, and the 1904 flag into a WorkbookContext. readWorksheet reads
 * each listed sheet part and turns each <c> element into a cell text through cellValueText. All
 * XML goes through BoundedXml, which limits nesting. All part bytes go through Archive::read,
 * whose unpacked-byte total covers every part read from one archive, so the limits on strings,
 * cells, sheets and bytes bound the whole read.
 */
#include "platform/spreadsheet/xlsxreader.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QXmlStreamReader>

#include <zip.h>

#include "platform/spreadsheet/celltext.h"

namespace spreadsheet {

namespace {

// A school's workbook holds some thousand names; a file that claims far more
// is broken or built to exhaust the memory, and is refused before it does.
constexpr qsizetype MaxSharedStrings = 1'000'000;
// Cells are counted across all sheets of a workbook, not per sheet.
constexpr qint64 MaxCells = MaxWorkbookCells;
// Unpacking and parsing cost time in the measure of the bytes unpacked, and
// a few hundred bytes of a zip can unpack to gigabytes.
constexpr qint64 MaxPartBytes = 32 * 1024 * 1024;
// The total of every part read from one archive, relationship and style parts included: three 30
// MiB parts each pass the per-part check, but the third brings the total to 90 MiB and is
// TooLarge.
constexpr qint64 MaxUnpackedBytes = 64 * 1024 * 1024;
// Spreadsheet programs nest a cell's text a few levels deep; a part nested
// deeper is broken or made to exhaust a reader's stack.
constexpr int MaxXmlDepth = 256;

// Broken and TooLarge lead readXlsx to different error texts.
enum class PartRead { Ok, Broken, TooLarge };

// The parts of one zip archive, read by name.
class Archive {
public:
    // zip_discard closes the archive without writing anything back.
    ~Archive() {
        if (m_zip)
            zip_discard(m_zip);
    }
    bool open(const QString& path) {
        int code = 0;
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
        // The libzip error code is dropped; any failure gets readXlsx's one corrupt-file text.
        return m_zip != nullptr;
    }
    bool has(const QString& name) const { return locate(name) >= 0; }
    // The part's bytes. A part missing or that cannot be unpacked is
    // Broken; one past MaxPartBytes, or past MaxUnpackedBytes with the parts
    // read before it, is TooLarge.
    PartRead read(const QString& name, QByteArray* out) const {
        // The lookup ignores case (ZIP_FL_NOCASE), so "XL/Workbook.xml" finds "xl/workbook.xml".
        const zip_int64_t index = locate(name);
        if (index < 0)
            return PartRead::Broken;
        zip_stat_t st;
        zip_stat_init(&st);
        // A part whose unpacked size the archive does not state is Broken, as the limits below
        // need that size.
        if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            return PartRead::Broken;
        // Uses the size the archive declares. It is added before unpacking, so a part refused here
        // is not counted but one that then fails to unpack is.
        if (st.size > zip_uint64_t(MaxPartBytes) || m_unpacked + qint64(st.size) > MaxUnpackedBytes)
            return PartRead::TooLarge;
        m_unpacked += qint64(st.size);
        zip_file_t* file = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
        if (!file)
            return PartRead::Broken;
        // The buffer takes the declared size; a read that returns fewer bytes makes the part
        // Broken.
        out->resize(qsizetype(st.size));
        // A zero-size part skips zip_fread and counts as read.
        const zip_int64_t got = st.size ? zip_fread(file, out->data(), st.size) : 0;
        zip_fclose(file);
        return got == zip_int64_t(st.size) ? PartRead::Ok : PartRead::Broken;
    }

private:
    zip_int64_t locate(const QString& name) const {
        // Gives -1 for a missing name, which has() and read() test for.
        return zip_name_locate(m_zip, name.toUtf8().constData(), ZIP_FL_NOCASE);
    }
    zip_t* m_zip = nullptr;
    // Mutable so that read(), a const method, can add to it; every reader takes the archive by
    // const reference.
    mutable qint64 m_unpacked = 0;
};

// A streaming XML reader that refuses a part nested deeper than MaxXmlDepth,
// and gathers an element's text without recursion (Qt's readElementText
// recurses into child elements).
class BoundedXml {
public:
    explicit BoundedXml(const QByteArray& xml) : m_reader(xml) {}

    bool atEnd() const { return m_reader.atEnd(); }
    bool hasError() const { return m_reader.hasError(); }
    // Depth counts open elements. Past 256 the reader is put in error, which ends the loops that
    // test atEnd() and leaves hasError() set.
    void next() {
        m_reader.readNext();
        if (m_reader.isStartElement()) {
            if (++m_depth > MaxXmlDepth)
                m_reader.raiseError(QStringLiteral("nested too deep"));
        } else if (m_reader.isEndElement()) {
            --m_depth;
        }
    }
    bool isStartElement() const { return m_reader.isStartElement(); }
    bool isEndElement() const { return m_reader.isEndElement(); }
    QStringView name() const { return m_reader.name(); }
    QXmlStreamAttributes attributes() const { return m_reader.attributes(); }
    // The texts of the element the reader stands on and of all inside it;
    // the reader ends on the element's end.
    QString elementText() {
        // The depth of the element the reader stands on. The loop stops at the first end element
        // that brings the depth below it: on <t> at depth 3, an inner <r> goes to 4 and back to 3,
        // and </t> drops it to 2, which ends the loop.
        const int depth = m_depth;
        QString text;
        while (!atEnd()) {
            next();
            if (m_reader.isCharacters())
                text += m_reader.text();
            else if (m_reader.isEndElement() && m_depth < depth)
                break;
        }
        return text;
    }
    // Passes over the element the reader stands on, to its end.
    void skipElement() {
        // Uses the same depth test as elementText, without gathering text.
        const int depth = m_depth;
        while (!atEnd()) {
            next();
            if (m_reader.isEndElement() && m_depth < depth)
                break;
        }
    }

private:
    QXmlStreamReader m_reader;
    int m_depth = 0;
};

// The folder part of a part name: "xl/workbook.xml" -> "xl".
QString folderOf(const QString& part) {
    // Gives "" for a name without a slash, that is, a part at the archive root.
    const int slash = int(part.lastIndexOf(QLatin1Char('/')));
    return slash < 0 ? QString() : part.left(slash);
}

// A relationship target resolved against the folder of its source part.
QString resolveTarget(const QString& sourceFolder, const QString& target) {
    // A leading slash makes the target start at the archive root, and zip names carry no leading
    // slash. cleanPath folds "." and ".." away: folder "xl/worksheets" and target "../media/a.xml"
    // give "xl/media/a.xml".
    if (target.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(target.mid(1));
    if (sourceFolder.isEmpty())
        return QDir::cleanPath(target);
    return QDir::cleanPath(sourceFolder + QLatin1Char('/') + target);
}

// "xl/workbook.xml" -> "xl/_rels/workbook.xml.rels"
QString relsPartOf(const QString& part) {
    // For the empty name of the package root, folder and file are both "", which gives
    // "_rels/.rels".
    const QString folder = folderOf(part);
    const QString file = part.mid(folder.isEmpty() ? 0 : folder.size() + 1);
    return (folder.isEmpty() ? QString() : folder + QLatin1Char('/')) + QStringLiteral("_rels/") + file +
           QStringLiteral(".rels");
}

struct Relationship {
    QString type;
    QString target; // resolved part name
};

// Relationships by id; empty when the part is missing.
QHash<QString, Relationship> readRelationships(const Archive& zip, const QString& part) {
    QHash<QString, Relationship> out;
    QByteArray xml;
    // Any failure to read, TooLarge included, gives an empty map, and callers fall back to the
    // usual part names.
    if (zip.read(relsPartOf(part), &xml) != PartRead::Ok)
        return out;
    const QString folder = folderOf(part);
    BoundedXml reader(xml);
    while (!reader.atEnd()) {
        reader.next();
        // Only the local name is compared; the namespace is not checked.
        if (!reader.isStartElement() || reader.name() != QLatin1String("Relationship"))
            continue;
        const auto attrs = reader.attributes();
        // External targets lie outside the archive and name no part.
        if (attrs.value(QLatin1String("TargetMode")) == QLatin1String("External"))
            continue;
        // A duplicate Id keeps the last entry, as QHash::insert replaces.
        out.insert(attrs.value(QLatin1String("Id")).toString(),
                   {attrs.value(QLatin1String("Type")).toString(),
                    resolveTarget(folder, attrs.value(QLatin1String("Target")).toString())});
    }
    return out;
}

// The text of a string item (<si> or <is>): its <t> texts, rich-text runs
// included, phonetic hints (<rPh>) left out. The reader stands on the item's
// start and ends on its end.
QString readStringItem(BoundedXml& reader) {
    // The item's own name marks its end, as <si> and <is> share this code.
    const QString itemName = reader.name().toString();
    QString text;
    // A counter rather than a flag, so nested <rPh> elements still skip every <t> inside any of
    // them.
    int phonetic = 0;
    while (!reader.atEnd()) {
        reader.next();
        if (reader.isStartElement()) {
            if (reader.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (reader.name() == QLatin1String("t") && phonetic == 0)
                text += reader.elementText();
        } else if (reader.isEndElement()) {
            if (reader.name() == QLatin1String("rPh"))
                --phonetic;
            else if (reader.name() == itemName)
                break;
        }
    }
    return text;
}

PartRead readSharedStrings(const Archive& zip, const QString& part, QStringList* strings) {
    QByteArray xml;
    if (const PartRead read = zip.read(part, &xml); read != PartRead::Ok)
        return read;
    BoundedXml reader(xml);
    while (!reader.atEnd()) {
        reader.next();
        if (reader.isStartElement() && reader.name() == QLatin1String("si")) {
            // Checked before appending, so at most 1,000,000 strings are held.
            if (strings->size() >= MaxSharedStrings)
                return PartRead::TooLarge;
            // Items keep their document order, which is the index that cells of type "s" use.
            strings->append(readStringItem(reader));
        }
    }
    // Malformed XML or nesting deeper than the limit makes the part Broken, even after some
    // strings were read.
    return reader.hasError() ? PartRead::Broken : PartRead::Ok;
}

// For each cell style index: whether it shows its number as a date.
QList<bool> readDateStyles(const Archive& zip, const QString& part) {
    QList<bool> styles;
    QByteArray xml;
    // A missing or unreadable styles part gives no date styles, and every number then shows as a
    // number.
    if (part.isEmpty() || zip.read(part, &xml) != PartRead::Ok)
        return styles;
    // Only the formats listed before an xf are known when that xf is read; any other id is looked
    // up as a built-in format.
    QHash<int, bool> customDates;
    // Only xf elements inside cellXfs are collected; those are the styles a cell's s attribute
    // indexes.
    bool inCellXfs = false;
    BoundedXml reader(xml);
    while (!reader.atEnd()) {
        reader.next();
        if (reader.isStartElement()) {
            const auto attrs = reader.attributes();
            if (reader.name() == QLatin1String("numFmt")) {
                customDates.insert(attrs.value(QLatin1String("numFmtId")).toInt(),
                                   isDateFormatCode(attrs.value(QLatin1String("formatCode")).toString()));
            } else if (reader.name() == QLatin1String("cellXfs")) {
                inCellXfs = true;
            } else if (inCellXfs && reader.name() == QLatin1String("xf")) {
                const int id = attrs.value(QLatin1String("numFmtId")).toInt();
                // The list index is the xf's position inside cellXfs. An xf without numFmtId reads
                // as format 0.
                styles.append(customDates.contains(id) ? customDates.value(id) : isBuiltInDateFormat(id));
            }
        } else if (reader.isEndElement() && reader.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    return styles;
}

struct WorkbookContext {
    QStringList sharedStrings;
    QList<bool> dateStyles;
    bool epoch1904 = false;
};

// Chooses how a cell's raw <v> text is shown from its t attribute.
QString cellValueText(const QString& type, const QString& value, int style, const WorkbookContext& context) {
    if (type == QLatin1String("s")) {
        bool ok = false;
        const int index = value.trimmed().toInt(&ok);
        // A bad or out-of-range index gives "" through QStringList::value, and the cell is then
        // stored as no cell.
        return ok ? context.sharedStrings.value(index) : QString();
    }
    if (type == QLatin1String("str") || type == QLatin1String("e"))
        return value;
    // Any non-blank value other than "0" reads as true.
    if (type == QLatin1String("b"))
        return value.trimmed().isEmpty() ? QString() : booleanText(value.trimmed() != QLatin1String("0"));
    if (type == QLatin1String("d"))
        return isoDateText(value);
    // Reached for no type or "n"; a blank value is an empty cell.
    if (value.trimmed().isEmpty())
        return QString();
    bool ok = false;
    const double number = value.trimmed().toDouble(&ok);
    // Text that does not parse as a number is kept as written.
    if (!ok)
        return value;
    // A style outside the list, or -1 for an unstyled cell, shows as a plain number. With s="3"
    // and dateStyles[3] true, the value 45000 goes to serialDateText.
    if (style >= 0 && style < context.dateStyles.size() && context.dateStyles.at(style))
        return serialDateText(number, context.epoch1904);
    return numberText(number);
}

// Reads a sheet's cells; *cells counts those of the whole workbook.
PartRead readWorksheet(const Archive& zip, const QString& part, const WorkbookContext& context, Sheet* sheet,
                       qint64* cells) {
    QByteArray xml;
    if (const PartRead read = zip.read(part, &xml); read != PartRead::Ok)
        return read;
    BoundedXml reader(xml);
    // Carried across cells, so that a cell without a reference lands just after the last one.
    int row = -1;
    int column = -1;
    while (!reader.atEnd()) {
        reader.next();
        if (!reader.isStartElement())
            continue;
        if (reader.name() == QLatin1String("row")) {
            bool ok = false;
            const int r = reader.attributes().value(QLatin1String("r")).toInt(&ok);
            // r is 1-based. A missing or bad r makes the row follow the previous one, so a first
            // row without r goes from -1 to 0.
            row = ok && r > 0 ? r - 1 : row + 1;
            column = -1;
        } else if (reader.name() == QLatin1String("c")) {
            // Counted before the content is read, so empty <c> elements count too.
            if (++*cells > MaxCells)
                return PartRead::TooLarge;
            const auto attrs = reader.attributes();
            int r = -1;
            int c = -1;
            // parseCellReference gives row -1 for a bare column such as "C", which the r >= 0 test
            // sends to the fallback.
            if (parseCellReference(attrs.value(QLatin1String("r")).toString(), &r, &c) && r >= 0) {
                row = r;
                column = c;
            } else {
                // Writers may leave the reference out: the cell follows the last.
                row = qMax(row, 0);
                ++column;
            }
            const QString type = attrs.value(QLatin1String("t")).toString();
            bool styled = false;
            // A missing s leaves styled false, and the style is then passed as -1.
            const int style = attrs.value(QLatin1String("s")).toInt(&styled);
            QString value;
            QString inlineText;
            // Reads the cell's children up to its </c>. Elements other than <v> and <is>, such as
            // a formula <f>, are skipped whole.
            while (!reader.atEnd()) {
                reader.next();
                if (reader.isStartElement()) {
                    if (reader.name() == QLatin1String("v"))
                        value = reader.elementText();
                    else if (reader.name() == QLatin1String("is"))
                        inlineText = readStringItem(reader);
                    else
                        reader.skipElement();
                } else if (reader.isEndElement() && reader.name() == QLatin1String("c")) {
                    break;
                }
            }
            // An inlineStr cell takes its text from <is> and ignores <v>.
            const QString text = type == QLatin1String("inlineStr")
                                     ? inlineText
                                     : cellValueText(type, value, styled ? style : -1, context);
            // An empty text removes the cell, so an empty <c> leaves nothing in the sheet.
            sheet->setCellText(row, column, text);
        }
    }
    // Malformed XML or too deep nesting makes the sheet Broken, even after some cells were set.
    return reader.hasError() ? PartRead::Broken : PartRead::Ok;
}

} // namespace

bool readXlsx(const QString& path, QList<Sheet>* sheets, QString* error) {
    // Names the part that is missing or malformed.
    const auto broken = [&](const QString& part) {
        *error = QStringLiteral("Excel dosyası okunamadı (bozuk ya da eksik bölüm: %1): %2").arg(part, path);
        return false;
    };
    // Broken goes to broken(). TooLarge gets one text naming every limit, whichever one was
    // passed.
    const auto refused = [&](PartRead read, const QString& part) {
        if (read == PartRead::Broken)
            return broken(part);
        *error = QStringLiteral("Excel dosyası okunamadı: %1\r"
                                "Dosya bir okul listesi için fazla büyük (en çok %2 sayfa, %3 metin ve %4 hücre "
                                "okunur); bozuk ya da zararlı bir dosya olabilir.")
                     .arg(path)
                     .arg(MaxWorkbookSheets)
                     .arg(MaxSharedStrings)
                     .arg(MaxCells);
        return false;
    };
    Archive zip;
    if (!zip.open(path)) {
        *error = QStringLiteral("Excel dosyası okunamadı (bozuk .xlsx dosyası): %1").arg(path);
        return false;
    }

    // Kept when the root relationships are missing or name no officeDocument part.
    QString workbookPart = QStringLiteral("xl/workbook.xml");
    const auto rootRels = readRelationships(zip, QString());
    for (const Relationship& rel : rootRels) {
        // Relationship types are matched on their last segment, whatever namespace comes before
        // it.
        if (rel.type.endsWith(QLatin1String("/officeDocument"))) {
            workbookPart = rel.target;
            break;
        }
    }
    QByteArray workbookXml;
    // A missing workbook part is Broken and stops the read.
    if (const PartRead read = zip.read(workbookPart, &workbookXml); read != PartRead::Ok)
        return refused(read, workbookPart);

    const auto rels = readRelationships(zip, workbookPart);
    WorkbookContext context;
    QString sharedPart;
    QString stylesPart;
    for (const Relationship& rel : rels) {
        if (rel.type.endsWith(QLatin1String("/sharedStrings")))
            sharedPart = rel.target;
        else if (rel.type.endsWith(QLatin1String("/styles")))
            stylesPart = rel.target;
    }
    const QString folder = folderOf(workbookPart);
    // Without a sharedStrings relationship, the usual sharedStrings.xml beside the workbook part
    // is tried. With no such part, no strings are read.
    if (sharedPart.isEmpty() && zip.has(resolveTarget(folder, QStringLiteral("sharedStrings.xml"))))
        sharedPart = resolveTarget(folder, QStringLiteral("sharedStrings.xml"));
    if (!sharedPart.isEmpty()) {
        // The strings are read before any sheet, as cells of type "s" index into them.
        const PartRead read = readSharedStrings(zip, sharedPart, &context.sharedStrings);
        if (read != PartRead::Ok)
            return refused(read, sharedPart);
    }
    // A missing styles part is no error here.
    context.dateStyles = readDateStyles(zip, stylesPart);

    struct SheetEntry {
        QString name;
        QString part;
    };
    QList<SheetEntry> entries;
    BoundedXml reader(workbookXml);
    // The 1-based position of the sheet, counted for every sheet; it names the fallback part
    // sheetN.xml.
    int position = 0;
    while (!reader.atEnd()) {
        reader.next();
        if (!reader.isStartElement())
            continue;
        const auto attrs = reader.attributes();
        if (reader.name() == QLatin1String("workbookPr")) {
            const QString d = attrs.value(QLatin1String("date1904")).toString();
            // date1904 counts as set for "1" or "true" in any case.
            context.epoch1904 = d == QLatin1String("1") || d.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        } else if (reader.name() == QLatin1String("sheet")) {
            if (++position > MaxWorkbookSheets)
                return refused(PartRead::TooLarge, workbookPart);
            QString id;
            // The relationship id attribute is found by its local name "id", whatever its prefix.
            for (const QXmlStreamAttribute& a : attrs) {
                if (a.name() == QLatin1String("id"))
                    id = a.value().toString();
            }
            // An unknown or missing id gives an empty target through QHash::value.
            QString part = rels.value(id).target;
            // Without relationships the sheets sit at their usual places.
            if (part.isEmpty())
                part = resolveTarget(folder, QStringLiteral("worksheets/sheet%1.xml").arg(position));
            entries.append({attrs.value(QLatin1String("name")).toString(), part});
        }
    }
    // Checked before any sheet is read, so a broken workbook part reads no sheet.
    if (reader.hasError())
        return broken(workbookPart);

    // One counter across all sheets, so MaxCells bounds the workbook.
    qint64 cells = 0;
    for (const SheetEntry& entry : entries) {
        Sheet sheet;
        sheet.setName(entry.name);
        const PartRead read = readWorksheet(zip, entry.part, context, &sheet, &cells);
        // The first sheet that fails stops the read, and the sheets appended before it stay in
        // *sheets.
        if (read != PartRead::Ok)
            return refused(read, entry.part);
        sheets->append(sheet);
    }
    return true;
}

} // namespace spreadsheet

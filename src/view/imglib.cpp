// Reading pictures through the toolkit's image readers, and the library's version text.

#include "view/imglib.h"

#include "platform/regularfile.h"
#include "view/dibutil.h"

#include <QFile>
#include <QImageReader>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <string>

namespace corvane {

namespace {

int lastError = eILE_NONE;

int errorOf(QImageReader::ImageReaderError error)
{
    switch (error) {
    case QImageReader::UnsupportedFormatError:
        return eILE_UNKNOWN_FORMAT;
    case QImageReader::FileNotFoundError:
    case QImageReader::DeviceError:
        return eILE_CANNOT_OPEN;
    default:
        return eILE_BAD_DATA;
    }
}

// The file's extension in lower case, when a reader of that name exists.
QByteArray readerNamedBySuffix(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    const QByteArray suffix = QByteArray::fromStdString(path.substr(dot + 1)).toLower();
    return QImageReader::supportedImageFormats().contains(suffix) ? suffix : QByteArray();
}

// Decodes a picture of 32-bit pixels straight into the block of a bitmap, so that a large
// picture is held once, not once by the reader and again by the bitmap: the reader fills
// the rows top row first, and they are then turned over and narrowed to 24 bits in place.
// Null when the picture has another form or is too large (`read` is then false and
// nothing was read), or when the reader failed or made an image of its own (`image` then
// holds it).
TpackedDib decodeIntoBitmap(QImageReader& reader, QImage& image, bool& read)
{
    read = false;
    const QSize size = reader.size();
    if (reader.imageFormat() != QImage::Format_RGB32 || size.isEmpty())
        return {};
    TpackedDib dib = TpackedDib::create(size.width(), size.height(), 32);
    if (!dib)
        return {};
    std::uint8_t* rows = dib.row(size.height() - 1);  // the row stored first
    image = QImage(rows, size.width(), size.height(), static_cast<qsizetype>(dib.stride()), QImage::Format_RGB32);
    read = true;
    if (!reader.read(&image)) {
        image = QImage();
        return {};
    }
    if (image.constBits() != rows || image.size() != size || image.format() != QImage::Format_RGB32) {
        image = image.copy();  // no longer of the bitmap's block, which goes now
        return {};
    }
    image = QImage();
    dib.flipRows();
    dib.narrowTo24Bits();
    return dib;
}

// Reads the picture, recognised by its contents first. A file its contents do not give
// away (a format without a signature) is tried once more with the reader its extension
// names; when that fails too, the first reader's error stands.
TpackedDib readPicture(QFile& file, const std::string& path, int& error)
{
    QImage image;
    QByteArray detected;
    {
        QImageReader reader(&file);
        reader.setAutoTransform(true);
        bool read = false;
        if (TpackedDib dib = decodeIntoBitmap(reader, image, read))
            return dib;
        if (!image.isNull() || (!read && reader.read(&image)))
            return imageToDib(image);
        detected = reader.format();
        error = errorOf(reader.error());
    }
    const QByteArray suffix = readerNamedBySuffix(path);
    if (suffix.isEmpty() || suffix == detected || !file.seek(0))
        return {};
    QImageReader reader(&file, suffix);
    reader.setAutoTransform(true);
    if (reader.read(&image))
        return imageToDib(image);
    return {};
}

}  // namespace

TpackedDib ReadFileIntoDIB(const std::string& path)
{
    RegularFileReader opened;
    if (!opened.open(path)) {
        lastError = eILE_CANNOT_OPEN;
        return {};
    }
    QFile file;
    if (!file.open(opened.releaseDescriptor(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        lastError = eILE_CANNOT_OPEN;
        return {};
    }
    int error = eILE_NONE;
    TpackedDib dib = readPicture(file, path, error);
    if (!dib) {
        // A picture read but too large to hold as a bitmap is a lack of memory.
        lastError = error == eILE_NONE ? eILE_NO_MEMORY : error;
        return {};
    }
    lastError = eILE_NONE;
    return dib;
}

int GetLastImgLibError()
{
    return lastError;
}

void GetImgLibVersion(char* buffer, std::size_t size)
{
    if (!buffer || size == 0)
        return;
    std::string text = "Corvane Image Library 0.5.0\nImage readers of Qt ";
    text += qVersion();
    text += "\nFormats:";
    // The formats, a few to a line, so the text fits a narrow dialog.
    const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    for (qsizetype i = 0; i < formats.size(); ++i) {
        text += i == 0 ? "\n" : i % 8 == 0 ? ",\n" : ", ";
        text += formats[i].toStdString();
    }
    const std::size_t length = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

}  // namespace corvane

#pragma once
#include "report/docx_document_xml.h"
#include "report/word_document.h"

#include <QByteArray>
#include <vector>

namespace gradix {

// The fixed parts of a .docx package around word/document.xml.
QByteArray ContentTypesXml(const std::vector<DocxMedia> &media);
QByteArray PackageRelationshipsXml();
QByteArray DocumentRelationshipsXml(const std::vector<DocxMedia> &media);
// The blank document's styles: Times New Roman 12 pt, Russian, tables with the usual
// cell margins.
QByteArray StylesXml();
// Proofing marks hidden when the application's proofing options are off.
QByteArray SettingsXml(const word::Options &options);

} // namespace gradix

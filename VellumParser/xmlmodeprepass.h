#pragma once

#include <QString>

// Makes a web page's text fit for an XML-mode parse without losing text: HTML
// named references that XML does not know (&nbsp;) become numeric ones, "&#X41;"
// becomes "&#x41;", and an
// '&' that starts no reference becomes "&amp;" (href="?a=1&b=2"). Comments,
// CDATA sections and processing instructions are left alone. Without this,
// libxml2's recovery drops unknown references and mangles bare ampersands.
[[nodiscard]] QString preparedForXmlMode(const QString& text);

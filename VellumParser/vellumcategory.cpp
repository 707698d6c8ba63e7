/*
 * Setting a term also fills an empty label with it.
 */
#include "VellumParser/vellumcategory.h"

void VellumCategory::setTerm(const QString& term) {
    m_term = term;
    if (m_label.isEmpty())
        m_label = term;
}

/*
 * Stores the request's headers, body and file part, keeping header names unique.
 */
#include "KTHttpRequest.h"

void KTHttpRequest::setHeader(const QByteArray& name, const QByteArray& value) {
    for (auto& header : m_headers) {
        // Setting "accept" after "Accept" keeps the first spelling and position.
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            header.second = value;
            return;
        }
    }
    m_headers.append({name, value});
}

void KTHttpRequest::setBody(const QByteArray& body) {
    m_body = body;
    m_hasBody = true;
}

void KTHttpRequest::setFilePart(const QString& fileName, const QString& contentType, const QByteArray& data) {
    // A body set earlier stays stored, and hasBody() stays true.
    m_hasFilePart = true;
    m_fileName = fileName;
    m_fileType = contentType;
    m_fileData = data;
}

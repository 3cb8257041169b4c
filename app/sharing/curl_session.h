// What the FTP and the mail client set alike on a libcurl handle: TLS, trusted certificates,
// the inactivity timeout and no signals (they run on worker threads).
#pragma once

#include "sharing/sharing_settings.h"

#include <curl/curl.h>

#include <QByteArray>

namespace lw {

// curl_global_init, once per program.
void initCurl();
// `caFile` must outlive the transfer; `seconds` without progress end it.
void setConnection(CURL* curl, TlsMode tls, const QByteArray& caFile, long seconds);

} // namespace lw

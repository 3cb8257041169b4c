// The common libcurl settings of the sharing window's clients.
#include "sharing/curl_session.h"

#include <mutex>

namespace lw {

void initCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void setConnection(CURL* curl, TlsMode tls, const QByteArray& caFile, long seconds) {
    // "required" and "implicit" both refuse a connection without TLS.
    const long level = tls == TlsMode::Off   ? long(CURLUSESSL_NONE)
                       : tls == TlsMode::Try ? long(CURLUSESSL_TRY)
                                             : long(CURLUSESSL_ALL);
    curl_easy_setopt(curl, CURLOPT_USE_SSL, level);
    if (!caFile.isEmpty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, seconds);
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, seconds);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, seconds);
}

} // namespace lw

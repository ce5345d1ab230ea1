/*
 * Turns queued requests into libcurl transfers and their outcomes into callbacks.
 * pushRequestToQueue configures an easy handle, adds it to the shared multi handle and makes sure
 * an Http pump exists. That pump calls Poll, which moves bytes, collects finished transfers, frees
 * them and only then calls Deliver. A Transfer owns the buffers libcurl points at while its handle
 * runs, so the handle must be released before its Transfer is destroyed.
 */
#include "platform/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/HostLoop.h"
#include "platform/PlatformLog.h"

std::shared_ptr<VeltRequest> VeltRequest::New(std::string body, std::string url, Callback callback) {
    return std::make_shared<VeltRequest>(std::move(body), std::move(url), std::move(callback));
}

namespace {

// State of one exchange. libcurl keeps raw pointers into it, so it sits behind a unique_ptr: its
// address stays the same when pushRequestToQueue moves it into the map.
struct Transfer {
    std::shared_ptr<VeltRequest> request;
    std::string reply;
    std::size_t limit = 0;
    // Tells a reply cut off by the limit from other write errors, so Poll can report it as too
    // large.
    bool overflow = false;
    char error[CURL_ERROR_SIZE] = {};
    curl_slist* headers = nullptr;
};

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    // The limit is inclusive and checked before appending: with limit 10 and 8 bytes held, 2 more
    // are kept, while 3 more end the transfer and the 8 remain as the reply.
    if (transfer->reply.size() + n > transfer->limit) {
        transfer->overflow = true;
        return 0;  // makes libcurl end the transfer with a write error
    }
    transfer->reply.append(data, n);
    return n;
}

// The URL for log lines: without a user name and password before the host, and without its
// query, which may carry something private.
std::string LoggableUrl(std::string_view url) {
    url = url.substr(0, std::min(url.find_first_of("?#"), url.size()));
    const auto scheme = url.find("://");
    const auto hostStart = scheme == std::string_view::npos ? 0 : scheme + 3;
    const auto at = url.find('@', hostStart);
    const auto slash = url.find('/', hostStart);
    // An @ ends a login only when it comes before the first slash: u:p@host/x becomes host/x,
    // while host/a@b stays as it is.
    if (at == std::string_view::npos || (slash != std::string_view::npos && at > slash)) return std::string(url);
    return std::string(url.substr(0, hostStart)) + std::string(url.substr(at + 1));
}

}  // namespace

struct VeltClient::Impl {
    CURLM* multi = nullptr;
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> running;
    // Requests that fail before a transfer starts still answer on a later pass.
    std::vector<std::shared_ptr<VeltRequest>> failedEarly;
    HostLoop::PumpId pump = 0;
    double timeoutSeconds = 10.0;
    std::size_t maxReply = 4u << 20;

    void EnsurePump() {
        // HostLoop::Reset leaves a stale id here, so a nonzero value alone does not prove the pump
        // is still registered.
        if (pump != 0 && HostLoop::HasPump(pump)) return;
        pump = HostLoop::AddPump(HostLoop::Phase::Http, [](double) { VeltClient::getInstance().Poll(); });
    }
    void DropPumpWhenIdle() {
        if (pump != 0 && running.empty() && failedEarly.empty()) {
            HostLoop::RemovePump(pump);
            pump = 0;
        }
    }
    // The handle leaves the multi handle before it is cleaned up, and the header list is freed
    // once no transfer uses it. Erasing the map entry is left to the caller, since some callers
    // are looping over the map.
    void Release(CURL* easy, Transfer& t) {
        curl_multi_remove_handle(multi, easy);
        curl_slist_free_all(t.headers);
        t.headers = nullptr;
        curl_easy_cleanup(easy);
    }
};

VeltClient& VeltClient::getInstance() {
    static VeltClient client;
    return client;
}

VeltClient::VeltClient() : m_impl(std::make_unique<Impl>()) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    m_impl->multi = curl_multi_init();
}

VeltClient::~VeltClient() {
    // Runs at process exit, when the host loop may be gone: only libcurl is released here.
    for (auto& [easy, t] : m_impl->running) m_impl->Release(easy, *t);
    m_impl->running.clear();
    // Comes last, since Release still detaches each easy handle from it.
    curl_multi_cleanup(m_impl->multi);
}

// Zero, negative and NaN values fall back to 10 seconds.
void VeltClient::SetTimeoutSeconds(double seconds) { m_impl->timeoutSeconds = seconds > 0 ? seconds : 10.0; }
double VeltClient::TimeoutSeconds() const { return m_impl->timeoutSeconds; }
// Applies to later requests; a running transfer keeps the limit copied at its start.
void VeltClient::SetMaxReplyBytes(std::size_t bytes) { m_impl->maxReply = bytes; }
std::size_t VeltClient::PendingCount() const { return m_impl->running.size() + m_impl->failedEarly.size(); }

void VeltClient::Deliver(const std::shared_ptr<VeltRequest>& request, bool ok, long status,
                         std::string error, std::string reply) {
    request->m_status = status;
    request->m_error = std::move(error);
    request->m_reply = std::move(reply);
    // The reply is stored on the request first, so the reference passed here refers to the
    // request's own copy.
    if (request->m_callback) request->m_callback(ok ? 1 : 0, request->m_reply);
}

void VeltClient::pushRequestToQueue(std::shared_ptr<VeltRequest> request) {
    if (!request) return;
    Impl& im = *m_impl;
    im.EnsurePump();
    // An empty URL and a failed handle creation take the same path: the request waits in
    // failedEarly until Poll answers it.
    CURL* easy = request->Url().empty() ? nullptr : curl_easy_init();
    if (!easy) {
        PlatformLog::Write(PlatformLog::Level::Warn, "HTTP request without a usable URL");
        im.failedEarly.push_back(std::move(request));
        return;
    }
    auto t = std::make_unique<Transfer>();
    t->request = std::move(request);
    t->limit = im.maxReply;
    t->headers = curl_slist_append(nullptr, "Content-Type: application/x-protobuf");
    const VeltRequest& r = *t->request;
    curl_easy_setopt(easy, CURLOPT_URL, r.Url().c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Whole milliseconds, at least 1 (libcurl reads 0 as no timeout) and within a long.
    const double ms = std::clamp(std::ceil(im.timeoutSeconds * 1000.0), 1.0, 2147483647.0);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(ms));
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    // libcurl does not copy this body; the request held by the Transfer keeps it alive. The
    // explicit size below lets a binary body contain zero bytes.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, r.Body().data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.Body().size()));
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t->headers);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->error);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, t.get());
    if (curl_multi_add_handle(im.multi, easy) != CURLM_OK) {
        curl_slist_free_all(t->headers);
        curl_easy_cleanup(easy);
        im.failedEarly.push_back(std::move(t->request));
        return;
    }
    im.running.emplace(easy, std::move(t));
}

void VeltClient::Poll() {
    Impl& im = *m_impl;
    struct Done {
        std::shared_ptr<VeltRequest> request;
        bool ok;
        long status;
        std::string error;
        std::string reply;
    };
    std::vector<Done> done;
    for (auto& r : im.failedEarly) done.push_back({std::move(r), false, 0, "no URL", {}});
    im.failedEarly.clear();

    if (!im.running.empty()) {
        int still = 0;
        curl_multi_perform(im.multi, &still);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(im.multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            CURL* easy = msg->easy_handle;
            auto it = im.running.find(easy);
            if (it == im.running.end()) continue;
            Transfer& t = *it->second;
            // Status and result are read before Release, which invalidates both the handle and its
            // message.
            long status = 0;
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            const CURLcode code = msg->data.result;
            std::string error = t.overflow ? std::string("reply too large")
                                : code != CURLE_OK ? std::string(t.error[0] ? t.error : curl_easy_strerror(code))
                                                   : std::string();
            // A completed exchange is not enough: 204 succeeds, but a 302 or 404 can arrive with
            // CURLE_OK and still counts as failed.
            const bool ok = code == CURLE_OK && status >= 200 && status < 300;
            if (!ok) {
                PlatformLog::Write(PlatformLog::Level::Warn,
                                   "HTTP request to " + LoggableUrl(t.request->Url()) +
                                       " failed: status " + std::to_string(status) +
                                       (error.empty() ? "" : ", " + error));
            }
            done.push_back({std::move(t.request), ok, status, std::move(error), std::move(t.reply)});
            im.Release(easy, t);
            // Follows Release, because erasing destroys the Transfer that the handle's pointers
            // refer to.
            im.running.erase(it);
        }
    }
    // If the pump is dropped here, a push from a callback below registers a fresh one, which first
    // runs on the next pass.
    im.DropPumpWhenIdle();
    // Callbacks run last, with the queue consistent: a callback may push a new request.
    for (auto& d : done) Deliver(d.request, d.ok, d.status, std::move(d.error), std::move(d.reply));
}

void VeltClient::CancelAll() {
    Impl& im = *m_impl;
    for (auto& [easy, t] : im.running) im.Release(easy, *t);
    im.running.clear();
    im.failedEarly.clear();
    if (im.pump != 0) {
        HostLoop::RemovePump(im.pump);
        im.pump = 0;
    }
}

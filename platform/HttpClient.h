#pragma once
// HTTP exchanges for the client: a POST of a byte body to a URL, answered through a callback on
// the main thread. The transfers run on libcurl's multi interface, driven without blocking by a
// pump in the host loop's Http phase; no thread of its own.
//
// Every request has a timeout (10 s unless changed), follows no redirects, speaks only http and
// https, and verifies the peer's certificate and host name over https. A reply body larger than
// the limit ends the transfer as failed.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

// One HTTP request and its callback. The callback receives retCode 1 when the exchange
// succeeded (the transfer completed and the server answered with a 2xx status) and the reply
// body; any other outcome gives retCode 0 and whatever body arrived (usually none).
class VeltRequest {
public:
    using Callback = std::function<void(int retCode, const std::string& rspData)>;

    static std::shared_ptr<VeltRequest> New(std::string body, std::string url, Callback callback);

    const std::string& Body() const { return m_body; }
    const std::string& Url() const { return m_url; }
    // After completion: the HTTP status (0 when no answer came) and libcurl's error text.
    long Status() const { return m_status; }
    const std::string& Error() const { return m_error; }

    VeltRequest(std::string body, std::string url, Callback callback)
        : m_body(std::move(body)), m_url(std::move(url)), m_callback(std::move(callback)) {}

private:
    friend class VeltClient;
    std::string m_body;
    std::string m_url;
    Callback m_callback;
    std::string m_reply;
    long m_status = 0;
    std::string m_error;
};

// The queue of running requests.
class VeltClient {
public:
    static VeltClient& getInstance();

    // Starts the request at once; its callback runs in a later Http phase of the loop, never
    // inside this call. A request with an empty URL fails (callback with retCode 0).
    void pushRequestToQueue(std::shared_ptr<VeltRequest> request);

    std::size_t PendingCount() const;

    // Settings: the whole-exchange timeout in seconds (default 10) and the reply size limit.
    void SetTimeoutSeconds(double seconds);
    double TimeoutSeconds() const;
    void SetMaxReplyBytes(std::size_t bytes);

    // Drives the transfers once without waiting; called by the Http pump, also usable by tests.
    void Poll();

    // Drops every running request without calling back (tests, shutdown).
    void CancelAll();

    ~VeltClient();
    VeltClient(const VeltClient&) = delete;
    VeltClient& operator=(const VeltClient&) = delete;

private:
    VeltClient();
    static void Deliver(const std::shared_ptr<VeltRequest>& request, bool ok, long status,
                        std::string error, std::string reply);
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

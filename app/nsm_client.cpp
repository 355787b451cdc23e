// The OSC side of the session manager protocol, on liblo.
#include "app/nsm_client.h"

#include <lo/lo.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace app {

namespace {

constexpr int kApiMajor = 1;
constexpr int kApiMinor = 2;
// The protocol's error codes.
constexpr int kErrorGeneral = -1;
constexpr int kErrorCreateFailed = -10;

// liblo reports a port it cannot open through this; start() returns false instead.
void quietError(int, const char*, const char*) {}

// The types must be checked before an argument is read: the handlers for /reply, /error and open
// are registered without a type pattern and so get messages of any shape.
bool isString(const char* types, int argc, int index) {
    return index < argc && types[index] == LO_STRING;
}

// liblo aligns arguments to 4 bytes, less than its union needs: a string is read as bytes.
const char* stringArgument(lo_arg** argv, int index) {
    return reinterpret_cast<const char*>(argv[index]);
}

}  // namespace

// Callbacks for liblo, each given the client through its data pointer. They run inside poll, on
// the thread that calls it, and either update the client or queue a request for nextRequest.
// Returning 0 tells liblo that the message has been dealt with.
struct NsmHandlers {
    // The answer to the announce: accepted, or refused with a reason.
    static int reply(const char*, const char* types, lo_arg** argv, int argc, lo_message,
                     void* data) {
        auto* self = static_cast<NsmClient*>(data);
        // Other replies may use the same path; only the one that names the announce counts as
        // acceptance.
        if (!isString(types, argc, 0) ||
            std::strcmp(stringArgument(argv, 0), "/nsm/server/announce") != 0) {
            return 0;
        }
        self->accepted = true;
        // The manager's name is optional here, and at most 256 bytes of it are kept.
        if (isString(types, argc, 2))
            self->manager.assign(stringArgument(argv, 2), strnlen(stringArgument(argv, 2), 256));
        // The window's state is first reported once the manager has accepted, using the value
        // given to start.
        self->reportGui(self->initialGuiShown);
        return 0;
    }

    static int error(const char*, const char* types, lo_arg** argv, int argc, lo_message,
                     void* data) {
        auto* self = static_cast<NsmClient*>(data);
        if (isString(types, argc, 0) &&
            std::strcmp(stringArgument(argv, 0), "/nsm/server/announce") == 0) {
            self->accepted = false;
        }
        return 0;
    }

    // /nsm/client/open path display_name client_id: the path names the folder to keep the
    // performance in.
    static int open(const char*, const char* types, lo_arg** argv, int argc, lo_message,
                    void* data) {
        auto* self = static_cast<NsmClient*>(data);
        if (!isString(types, argc, 0)) return 0;
        const char* path = stringArgument(argv, 0);
        // Looking one byte past the limit tells a path of exactly kMaxPathBytes, which is
        // accepted, from a longer one, which is refused, without scanning the rest of it.
        const std::size_t length = strnlen(path, NsmClient::kMaxPathBytes + 1);
        if (length == 0 || length > NsmClient::kMaxPathBytes) {
            self->replyOpen(false, "the session path is empty or too long");
            return 0;
        }
        NsmClient::Request request;
        // Nothing is answered yet: a queued open gets its answer through replyOpen, after the
        // request has been taken and carried out.
        request.kind = NsmClient::RequestKind::Open;
        request.folder = std::filesystem::path(std::string(path, length));
        self->push(request);
        return 0;
    }

    static int simple(const char* path, const char*, lo_arg**, int, lo_message, void* data) {
        auto* self = static_cast<NsmClient*>(data);
        NsmClient::Request request;
        if (std::strcmp(path, "/nsm/client/save") == 0) {
            request.kind = NsmClient::RequestKind::Save;
        } else if (std::strcmp(path, "/nsm/client/show_optional_gui") == 0) {
            request.kind = NsmClient::RequestKind::ShowGui;
        } else {
            // Only three paths are registered for this handler, so what remains is
            // hide_optional_gui. A fourth path would need its own branch.
            request.kind = NsmClient::RequestKind::HideGui;
        }
        self->push(request);
        return 0;
    }
};

NsmClient::~NsmClient() {
    if (managerAddress != nullptr) lo_address_free(static_cast<lo_address>(managerAddress));
    if (server != nullptr) lo_server_free(static_cast<lo_server>(server));
}

bool NsmClient::start(const char* url, const std::string& executable, bool guiShown) {
    // A missing or empty address means there is no session to join, and a second start is refused
    // so that the open server is not leaked.
    if (url == nullptr || url[0] == '\0' || server != nullptr) return false;
    lo_address address = lo_address_new_from_url(url);
    if (address == nullptr) return false;
    // The null port lets liblo pick a free one; the protocol follows the manager's address so that
    // both ends speak the same.
    lo_server osc = lo_server_new_with_proto(nullptr, lo_address_get_protocol(address), quietError);
    if (osc == nullptr) {
        lo_address_free(address);
        return false;
    }
    server = osc;
    managerAddress = address;
    initialGuiShown = guiShown;
    // Handlers are in place before the announce goes out. The null type pattern accepts any
    // arguments, while the empty one further down accepts only messages without arguments.
    lo_server_add_method(osc, "/reply", nullptr, NsmHandlers::reply, this);
    lo_server_add_method(osc, "/error", nullptr, NsmHandlers::error, this);
    lo_server_add_method(osc, "/nsm/client/open", nullptr, NsmHandlers::open, this);
    for (const char* path :
         {"/nsm/client/save", "/nsm/client/show_optional_gui", "/nsm/client/hide_optional_gui"}) {
        lo_server_add_method(osc, path, "", NsmHandlers::simple, this);
    }
    // Sent from the client's own server, so that the manager's answers come back to the port poll
    // reads. A true result means the announce was attempted; acceptance shows only when the reply
    // is handled.
    lo_send_from(address, osc, LO_TT_IMMEDIATE, "/nsm/server/announce", "sssiii", kApplicationName,
                 kCapabilities, executable.c_str(), kApiMajor, kApiMinor,
                 static_cast<int>(getpid()));
    return true;
}

void NsmClient::poll() {
    if (server == nullptr) return;
    // Takes what has already arrived and returns at once when nothing is waiting.
    while (lo_server_recv_noblock(static_cast<lo_server>(server), 0) > 0) {
    }
}

void NsmClient::push(const Request& request) {
    // The folder is noted on arrival, before the request is taken from the queue and even if the
    // queue is full.
    if (request.kind == RequestKind::Open) sessionFolder = request.folder;
    // A manager that floods the client loses the newest requests, never the program's memory.
    if (queueCount == kQueueLength) return;
    // A ring, oldest request at queueStart: with a length of 4, start 3 and count 2, the new one
    // goes to slot (3 + 2) % 4 = 1.
    queue[(queueStart + queueCount) % kQueueLength] = request;
    ++queueCount;
}

bool NsmClient::nextRequest(Request& request) {
    if (queueCount == 0) return false;
    request = queue[queueStart];
    queueStart = (queueStart + 1) % kQueueLength;
    --queueCount;
    return true;
}

// Within a session a longer wait is cut to kPollMs, so that a caller sleeping this long still gets
// back to poll in time; without one the wait is unchanged.
std::uint32_t NsmClient::capWait(std::uint32_t milliseconds) const {
    return server == nullptr ? milliseconds : std::min(milliseconds, kPollMs);
}

void NsmClient::reply(const char* request, bool ok, const std::string& message) {
    if (server == nullptr) return;
    auto* address = static_cast<lo_address>(managerAddress);
    auto* osc = static_cast<lo_server>(server);
    if (ok) {
        lo_send_from(address, osc, LO_TT_IMMEDIATE, "/reply", "ss", request, message.c_str());
    } else {
        // A failed open reports -10, any other failed request -1.
        const int code =
            std::strcmp(request, "/nsm/client/open") == 0 ? kErrorCreateFailed : kErrorGeneral;
        lo_send_from(address, osc, LO_TT_IMMEDIATE, "/error", "sis", request, code,
                     message.c_str());
    }
}

void NsmClient::replyOpen(bool ok, const std::string& message) {
    reply("/nsm/client/open", ok, message);
}

void NsmClient::replySave(bool ok, const std::string& message) {
    reply("/nsm/client/save", ok, message);
}

void NsmClient::reportGui(bool shown) {
    if (server == nullptr) return;
    lo_send_from(static_cast<lo_address>(managerAddress), static_cast<lo_server>(server),
                 LO_TT_IMMEDIATE, shown ? "/nsm/client/gui_is_shown" : "/nsm/client/gui_is_hidden",
                 "");
}

}  // namespace app

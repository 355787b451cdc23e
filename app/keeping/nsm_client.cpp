// The session manager protocol's messages, made and read with liblo, carried by a socket that
// talks to the manager alone.
#include "app/keeping/nsm_client.h"

#include <lo/lo.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace app {

namespace {

// Sent as two separate integers in the announce, major before minor, between the executable's name
// and the process id.
constexpr int kApiMajor = 1;
constexpr int kApiMinor = 2;
// The protocol's error codes.
constexpr int kErrorGeneral = -1;
constexpr int kErrorCreateFailed = -10;
// Names and messages from the manager are shown no longer than this.
constexpr std::size_t kMaxNameBytes = 256;

// Frees a message on every way out of a function, so the early returns in take() and send() need
// no cleanup of their own.
struct MessageDeleter {
    void operator()(lo_message message) const { lo_message_free(message); }
};
using Message = std::unique_ptr<std::remove_pointer_t<lo_message>, MessageDeleter>;

// The count is checked before the type is read, so an index past the last argument gives false.
// liblo's type string has no leading comma here, so types[index] belongs to arguments[index].
bool isString(const char* types, int count, int index) {
    return index < count && types[index] == LO_STRING;
}

// liblo aligns arguments to 4 bytes, less than its union needs: a string is read as bytes.
const char* stringArgument(void* const* arguments, int index) {
    return static_cast<const char*>(arguments[index]);
}

}  // namespace

// Being connected is what makes active() true, so a second start on a live client is refused and
// leaves the connection as it is.
bool NsmClient::start(const char* url, const std::string& executable, bool guiShown) {
    if (url == nullptr || url[0] == '\0' || active()) return false;
    lo_address address = lo_address_new_from_url(url);
    if (address == nullptr) return false;
    const bool udp = lo_address_get_protocol(address) == LO_UDP;
    const char* host = lo_address_get_hostname(address);
    const char* port = lo_address_get_port(address);
    const bool connected = udp && host != nullptr && port != nullptr && peer.connectTo(host, port);
    // host and port point into the address, so it can be freed only after connectTo has used them.
    lo_address_free(address);
    if (!connected) return false;
    inbox.resize(kMaxDatagramBytes);
    // Kept until the manager's welcome arrives through poll(); take() reports it then.
    initialGuiShown = guiShown;

    // The manager reads these arguments by position: name, capabilities, executable, major, minor,
    // process id.
    Message announce(lo_message_new());
    lo_message_add_string(announce.get(), kApplicationName);
    lo_message_add_string(announce.get(), kCapabilities);
    lo_message_add_string(announce.get(), executable.c_str());
    lo_message_add_int32(announce.get(), kApiMajor);
    lo_message_add_int32(announce.get(), kApiMinor);
    lo_message_add_int32(announce.get(), static_cast<int>(getpid()));
    send("/nsm/server/announce", announce.get());
    return true;
}

void NsmClient::poll() {
    drained = false;
    // Room in the queue is checked before each read, and one datagram adds at most one request, so
    // a message taken from the socket has a place to go. Leaving the loop by either bound keeps
    // drained false, which holds back a show or hide until a later poll finds the socket empty.
    for (int read = 0; read < kDatagramsPerPoll && queueCount < kQueueLength; ++read) {
        std::size_t size = 0;
        if (!peer.receive(inbox.data(), inbox.size(), size)) {
            drained = true;
            return;
        }
        // An empty datagram is skipped but still counts towards the bound; it does not mean that
        // the socket is drained.
        if (size > 0) take(inbox.data(), size);
    }
}

void NsmClient::take(unsigned char* data, std::size_t size) {
    const char* path = lo_get_path(data, static_cast<ssize_t>(size));
    if (path == nullptr) return;
    int result = 0;
    // The argument pointers read below point into this message, so it has to live until the
    // function returns; path points into data instead.
    const Message message(lo_message_deserialise(data, size, &result));
    if (!message) return;
    const char* types = lo_message_get_types(message.get());
    const int count = lo_message_get_argc(message.get());
    void* const* arguments = reinterpret_cast<void* const*>(lo_message_get_argv(message.get()));
    if (types == nullptr || count < 0) return;

    if (std::strcmp(path, "/reply") == 0 || std::strcmp(path, "/error") == 0) {
        // Only the answer to the announce matters; the others acknowledge the client's replies.
        if (!isString(types, count, 0) ||
            std::strcmp(stringArgument(arguments, 0), "/nsm/server/announce") != 0) {
            return;
        }
        // The path is "/reply" or "/error" here, so its second character, 'r' or 'e', tells them
        // apart.
        const bool welcome = path[1] == 'r';
        accepted = welcome;
        if (welcome) {
            // The manager's name is the third argument. Without it the announce still counts as
            // accepted and the name stays as it was.
            if (isString(types, count, 2)) {
                const char* name = stringArgument(arguments, 2);
                manager.assign(name, strnlen(name, kMaxNameBytes));
            }
            reportGui(initialGuiShown);
        }
        return;
    }
    if (std::strcmp(path, "/nsm/client/open") == 0) {
        takeOpen(types, count, arguments);
        return;
    }
    if (count != 0) return;  // the other requests carry no arguments
    Request request;
    if (std::strcmp(path, "/nsm/client/save") == 0) {
        request.kind = RequestKind::Save;
        push(request);
    } else if (std::strcmp(path, "/nsm/client/show_optional_gui") == 0) {
        // A wish is overwritten rather than queued: show, hide, show leaves a single Show, and
        // however many arrive they take no room from opens and saves.
        guiWish = GuiWish::Show;
    } else if (std::strcmp(path, "/nsm/client/hide_optional_gui") == 0) {
        guiWish = GuiWish::Hide;
    }
}

// /nsm/client/open path display_name client_id: the path names the folder to keep the
// performance in.
void NsmClient::takeOpen(const char* types, int count, void* const* arguments) {
    if (!isString(types, count, 0)) return;
    const char* path = stringArgument(arguments, 0);
    // Looking one byte past the limit tells a path of exactly 4096 bytes, which is taken, from a
    // longer one, which gives 4097 and is refused.
    const std::size_t length = strnlen(path, kMaxPathBytes + 1);
    if (length == 0 || length > kMaxPathBytes) {
        replyOpen(false, "the session path is empty or too long");
        return;
    }
    Request request;
    request.kind = RequestKind::Open;
    request.folder = std::filesystem::path(std::string(path, length));
    push(request);
}

void NsmClient::push(const Request& request) {
    // A save right after a save is answered by the same write.
    if (request.kind == RequestKind::Save && queueCount > 0) {
        // Only the newest entry can absorb a save. Save, save, open, save becomes a save with
        // count 2, an open and another save, so each save is written to the folder that was
        // current when it was asked for.
        Request& last = queue[(queueStart + queueCount - 1) % kQueueLength];
        if (last.kind == RequestKind::Save) {
            ++last.count;
            return;
        }
    }
    // poll() reads nothing while the queue is full, so nothing is ever dropped here.
    if (queueCount == kQueueLength) return;
    // The ring wraps: with queueStart 30 and queueCount 5, the new entry goes to (30 + 5) % 32 =
    // 3.
    queue[(queueStart + queueCount) % kQueueLength] = request;
    ++queueCount;
}

bool NsmClient::nextRequest(Request& request) {
    if (queueCount > 0) {
        request = std::move(queue[queueStart]);
        // The slot goes back to its defaults, so no moved-from folder or old count stays in the
        // ring.
        queue[queueStart] = Request();
        queueStart = (queueStart + 1) % kQueueLength;
        --queueCount;
        return true;
    }
    // Shown or hidden once the messages have all been read: only the last wish counts.
    if (guiWish == GuiWish::None || !drained) return false;
    // The caller may pass the same object again and again, so the folder and count of the request
    // before are cleared.
    request = Request();
    request.kind = guiWish == GuiWish::Show ? RequestKind::ShowGui : RequestKind::HideGui;
    guiWish = GuiWish::None;
    return true;
}

// With a manager attached, a wait of 200 ms becomes 50 and one of 20 stays 20; without one, both
// pass unchanged.
std::uint32_t NsmClient::capWait(std::uint32_t milliseconds) const {
    return active() ? std::min(milliseconds, kPollMs) : milliseconds;
}

void NsmClient::send(const char* path, void* message) {
    if (!active()) return;
    auto* osc = static_cast<lo_message>(message);
    const std::size_t length = lo_message_length(osc, path);
    if (length == 0 || length > outbox.max_size()) return;
    // The buffer gets its full length first, because liblo writes into the memory it is given
    // without checking its size. It is a member, so later messages reuse its capacity.
    outbox.resize(length);
    std::size_t size = 0;
    if (lo_message_serialise(osc, path, outbox.data(), &size) == nullptr) return;
    peer.send(outbox.data(), size);
}

// Both answers begin with the path of the request they answer. A success follows it with the text,
// a failure with the code and then the text.
void NsmClient::reply(const char* request, bool ok, const std::string& message) {
    if (!active()) return;
    Message answer(lo_message_new());
    lo_message_add_string(answer.get(), request);
    if (ok) {
        lo_message_add_string(answer.get(), message.c_str());
        send("/reply", answer.get());
    } else {
        // A failed open is answered with -10, any other failed request with -1.
        const int code =
            std::strcmp(request, "/nsm/client/open") == 0 ? kErrorCreateFailed : kErrorGeneral;
        lo_message_add_int32(answer.get(), code);
        lo_message_add_string(answer.get(), message.c_str());
        send("/error", answer.get());
    }
}

void NsmClient::replyOpen(bool ok, const std::string& message) {
    reply("/nsm/client/open", ok, message);
}

void NsmClient::replySave(bool ok, const std::string& message) {
    reply("/nsm/client/save", ok, message);
}

// The message has no arguments; the path alone carries the state.
void NsmClient::reportGui(bool shown) {
    if (!active()) return;
    Message report(lo_message_new());
    send(shown ? "/nsm/client/gui_is_shown" : "/nsm/client/gui_is_hidden", report.get());
}

}  // namespace app

/*
 * Finds a shown window owned by one of a set of processes and asks for it to be activated, over
 * the X connection Qt already holds. programWindows() chooses the implementation: an override if
 * one is set, otherwise the X11 class or, without an X connection, one that finds nothing. A
 * search takes its windows from candidates() and tests each by its process property and map state,
 * and these queries block for the server's reply. Activation only sends requests and waits for no
 * outcome.
 */
#include "app/programwindows.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <algorithm>
#include <memory>
#include <string_view>

namespace corvane {

namespace {

// xcb replies are allocated with malloc and belong to the caller, so this frees them on each
// return path.
template <typename T>
using TxcbReply = std::unique_ptr<T, decltype(&std::free)>;

class TnoProgramWindows final : public TprogramWindows {
public:
    bool canFindWindows() const override { return false; }
    TprogramWindow windowOf(const std::vector<pid_t>&) override { return {}; }
    void activate(std::uint32_t) override {}
};

// The X11 display Qt is connected to.
class Tx11ProgramWindows final : public TprogramWindows {
public:
    // Members are initialized in declaration order, and atom() uses the connection, so that field
    // must stay declared ahead of the atoms. The root is that of the first screen.
    explicit Tx11ProgramWindows(xcb_connection_t* connection)
        : connection(connection),
          root(xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root),
          pidAtom(atom("_NET_WM_PID")),
          clientListAtom(atom("_NET_CLIENT_LIST")),
          activeWindowAtom(atom("_NET_ACTIVE_WINDOW")),
          supportedAtom(atom("_NET_SUPPORTED"))
    {
    }

    bool canFindWindows() const override { return true; }

    TprogramWindow windowOf(const std::vector<pid_t>& processes) override
    {
        for (const xcb_window_t window : candidates()) {
            const std::vector<std::uint32_t> pid = cardinals(window, pidAtom);
            // Windows that name no process are passed over. Viewable means that the window and its
            // ancestors are mapped, so a window created but not yet shown does not match.
            if (pid.empty() || !isViewable(window))
                continue;
            const auto owner = static_cast<pid_t>(pid.front());
            // The order of the windows decides, not that of the processes: for processes {10, 20},
            // a window of 20 listed ahead of one of 10 is returned.
            if (std::find(processes.begin(), processes.end(), owner) != processes.end())
                return {window, owner};
        }
        return {};
    }

    void activate(std::uint32_t window) override
    {
        // Without the property on the root the list is empty, which leads to the direct branch
        // below.
        const std::vector<std::uint32_t> supported = cardinals(root, supportedAtom, XCB_ATOM_ATOM);
        if (std::find(supported.begin(), supported.end(), activeWindowAtom) != supported.end()) {
            // The window manager's activation request, sent as a pager would: a user's
            // choice, which focus-stealing prevention lets through.
            xcb_client_message_event_t event{};
            event.response_type = XCB_CLIENT_MESSAGE;
            event.format = 32;
            // The event names the window to activate but is sent to the root, where the window
            // manager listens.
            event.window = window;
            event.type = activeWindowAtom;
            // The source indication 2 marks a pager's request.
            event.data.data32[0] = 2;
            event.data.data32[1] = XCB_CURRENT_TIME;
            xcb_send_event(connection, 0, root,
                           XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                           reinterpret_cast<const char*>(&event));
        } else {
            // No window manager that takes requests: raise the window and focus it.
            const std::uint32_t above = XCB_STACK_MODE_ABOVE;
            xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
            xcb_set_input_focus(connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
        }
        // xcb buffers requests; with no reply awaited here, they could otherwise stay unsent.
        xcb_flush(connection);
    }

private:
    xcb_atom_t atom(std::string_view name) const
    {
        TxcbReply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(connection,
                                  xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()),
                                                  name.data()),
                                  nullptr),
            &std::free);
        // A failed request gives a null reply and so the none atom, for which cardinals() returns
        // an empty list.
        return reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

    std::vector<std::uint32_t> cardinals(xcb_window_t window, xcb_atom_t property,
                                         xcb_atom_t type = XCB_ATOM_CARDINAL) const
    {
        if (property == xcb_atom_t{XCB_ATOM_NONE})
            return {};
        // The length counts 32-bit units, so at most 4096 values are read and a longer list is cut
        // off.
        TxcbReply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(connection,
                                   xcb_get_property(connection, 0, window, property, type, 0, 4096),
                                   nullptr),
            &std::free);
        // A property that is not set comes back with format 0.
        if (reply == nullptr || reply->format != 32)
            return {};
        const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
        // The length is in bytes: 12 bytes make 3 values. They are copied before the reply is
        // freed.
        return {values, values + xcb_get_property_value_length(reply.get()) / 4};
    }

    std::vector<xcb_window_t> children(xcb_window_t window) const
    {
        TxcbReply<xcb_query_tree_reply_t> reply(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr), &std::free);
        // A window may be destroyed between two queries; it then counts as having no children.
        if (reply == nullptr)
            return {};
        const xcb_window_t* first = xcb_query_tree_children(reply.get());
        return {first, first + xcb_query_tree_children_length(reply.get())};
    }

    // The managed windows when a window manager lists them; otherwise the top-level
    // windows and, for a manager that frames its windows, their children.
    std::vector<xcb_window_t> candidates() const
    {
        std::vector<xcb_window_t> windows = cardinals(root, clientListAtom, XCB_ATOM_WINDOW);
        if (!windows.empty())
            return windows;
        for (const xcb_window_t top : children(root)) {
            windows.push_back(top);
            for (const xcb_window_t inner : children(top))
                windows.push_back(inner);
        }
        return windows;
    }

    bool isViewable(xcb_window_t window) const
    {
        TxcbReply<xcb_get_window_attributes_reply_t> reply(
            xcb_get_window_attributes_reply(connection,
                                            xcb_get_window_attributes(connection, window), nullptr),
            &std::free);
        return reply != nullptr && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    xcb_connection_t* connection;
    xcb_window_t root;
    xcb_atom_t pidAtom;
    xcb_atom_t clientListAtom;
    xcb_atom_t activeWindowAtom;
    xcb_atom_t supportedAtom;
};

TprogramWindows*& overridingWindows()
{
    static TprogramWindows* windows = nullptr;
    return windows;
}

std::unique_ptr<TprogramWindows> windowSystemWindows()
{
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        if (xcb_connection_t* connection = x11->connection())
            return std::make_unique<Tx11ProgramWindows>(connection);
    }
    return std::make_unique<TnoProgramWindows>();
}

}  // namespace

TprogramWindows& programWindows()
{
    // Looked up on each call, so an override takes effect even after the window system's object
    // was made.
    if (TprogramWindows* windows = overridingWindows())
        return *windows;
    // Made once, on the first call without an override; the QGuiApplication must exist by then.
    static const std::unique_ptr<TprogramWindows> windows = windowSystemWindows();
    return *windows;
}

// The pointer is not owned: the object must outlive its use here, or be replaced with nullptr
// first.
void setProgramWindows(TprogramWindows* windows) { overridingWindows() = windows; }

}  // namespace corvane

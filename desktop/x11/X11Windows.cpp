// Top-level windows through XCB on Xlib's own connection. Every request of a pass is
// sent before the first reply is read, so a pass over hundreds of windows costs a few
// round trips instead of one per window and property. Errors of these requests (a
// window that is gone) come back with the reply, never through Xlib's error handler.
#include "X11Windows.h"

#include <X11/Xlib-xcb.h>
#include <X11/Xutil.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "sjis/Sjis.h"

namespace desktop::x11 {
namespace {

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// WM_STATE's value for a minimised window.
constexpr std::uint32_t kIconicState = 3;
// Frames and other wrappers nest only a few levels deep; the bound guards against a
// tree that changes under the walk.
constexpr int kMaxDepth = 8;
// Longest title read, in bytes: far more than the 99 CP932 bytes that are kept even
// when every character takes four UTF-8 bytes.
constexpr std::uint32_t kTitleLongs = 256;

Reply<xcb_get_property_reply_t> PropertyReply(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
  xcb_generic_error_t* error = nullptr;
  Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, &error));
  std::free(error);
  return reply;
}

Reply<xcb_query_tree_reply_t> TreeReply(xcb_connection_t* c, xcb_query_tree_cookie_t cookie) {
  xcb_generic_error_t* error = nullptr;
  Reply<xcb_query_tree_reply_t> reply(xcb_query_tree_reply(c, cookie, &error));
  std::free(error);
  return reply;
}

Reply<xcb_get_geometry_reply_t> GeometryReply(xcb_connection_t* c, xcb_get_geometry_cookie_t cookie) {
  xcb_generic_error_t* error = nullptr;
  Reply<xcb_get_geometry_reply_t> reply(xcb_get_geometry_reply(c, cookie, &error));
  std::free(error);
  return reply;
}

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
}

std::string_view PropertyText(const xcb_get_property_reply_t& reply) {
  std::string_view text(static_cast<const char*>(xcb_get_property_value(&reply)),
                        static_cast<std::size_t>(xcb_get_property_value_length(&reply)));
  // A text list separates its entries with NUL; the title is the first.
  return text.substr(0, std::min(text.find('\0'), text.size()));
}

// The 32-bit items of a property, empty unless it has format 32.
std::span<const std::uint32_t> PropertyLongs(const xcb_get_property_reply_t* reply) {
  if (!reply || reply->format != 32) return {};
  return {static_cast<const std::uint32_t*>(xcb_get_property_value(reply)),
          static_cast<std::size_t>(xcb_get_property_value_length(reply)) / 4};
}

struct Atoms {
  xcb_atom_t wmState = XCB_NONE;
  xcb_atom_t netWmName = XCB_NONE;
  xcb_atom_t utf8String = XCB_NONE;
  xcb_atom_t netWmState = XCB_NONE;
  xcb_atom_t netWmStateHidden = XCB_NONE;
  xcb_atom_t netClientList = XCB_NONE;
};

Atoms InternAtoms(xcb_connection_t* c) {
  static constexpr std::array<std::string_view, 6> kNames = {
      "WM_STATE", "_NET_WM_NAME", "UTF8_STRING", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_CLIENT_LIST"};
  std::array<xcb_intern_atom_cookie_t, kNames.size()> cookies{};
  for (std::size_t i = 0; i < kNames.size(); ++i)
    cookies[i] = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(kNames[i].size()), kNames[i].data());
  std::array<xcb_atom_t, kNames.size()> values{};
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookies[i], &error));
    std::free(error);
    values[i] = reply ? reply->atom : XCB_NONE;
  }
  return {values[0], values[1], values[2], values[3], values[4], values[5]};
}

}  // namespace

// The window that stands for one child of the root, with its title.
struct Stand {
  xcb_window_t window = XCB_NONE;  // none yet: still searched for, or the root child itself
  // Known once _NET_WM_NAME was read and set; otherwise WM_NAME decides, read at the end.
  std::optional<std::string> title;
};

struct X11Windows::Impl {
  Display* display;
  xcb_connection_t* c;
  xcb_window_t root;
  Atoms atoms;

  explicit Impl(Display* d)
      : display(d),
        c(XGetXCBConnection(d)),
        root(static_cast<xcb_window_t>(DefaultRootWindow(d))),
        atoms(InternAtoms(c)) {}

  xcb_get_property_cookie_t RequestName(xcb_window_t w, xcb_atom_t property) const {
    return xcb_get_property(c, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, kTitleLongs);
  }
  // The title from _NET_WM_NAME, or nothing when it is not set (or not wanted: the reply
  // is read either way).
  std::optional<std::string> ReadNetName(xcb_get_property_cookie_t cookie, bool want) const {
    const auto reply = PropertyReply(c, cookie);
    if (!want || !reply || reply->type == XCB_NONE || reply->format != 8) return std::nullopt;
    const std::string_view text = PropertyText(*reply);
    return Cut(IsAscii(text) ? std::string(text) : sjis::FromUtf8(text));
  }
  std::string ReadWmName(xcb_get_property_cookie_t cookie) const;
  static std::string Cut(const std::string& cp932) { return std::string(sjis::Truncate(cp932, 99)); }

  void ClaimListedClients(const std::unordered_map<xcb_window_t, std::size_t>& topIndex,
                          const xcb_get_property_reply_t* list, std::vector<Stand>& stands) const;
  void SearchWmState(std::vector<std::size_t> pending, const std::vector<xcb_window_t>& tops,
                     std::vector<Stand>& stands) const;
  void CompleteTitles(std::vector<Stand>& stands, const std::vector<xcb_window_t>& tops) const;
};

// A window manager lists the clients it manages; climbing from each client to its
// root child finds the frame it sits in with a request per client and level, instead
// of a request for every one of the frame's many decoration windows. _NET_WM_NAME
// travels with the first climb, so that it costs no round trip of its own.
void X11Windows::Impl::ClaimListedClients(const std::unordered_map<xcb_window_t, std::size_t>& topIndex,
                                          const xcb_get_property_reply_t* list, std::vector<Stand>& stands) const {
  struct Climb {
    xcb_window_t client;
    xcb_window_t at;
    std::optional<std::string> title;
  };
  const auto listed = PropertyLongs(list);
  std::vector<xcb_query_tree_cookie_t> trees;
  std::vector<xcb_get_property_cookie_t> names;
  trees.reserve(listed.size());
  names.reserve(listed.size());
  for (std::uint32_t w : listed) {
    trees.push_back(xcb_query_tree(c, w));
    names.push_back(RequestName(w, atoms.netWmName));
  }
  std::vector<Climb> climbs;
  for (std::size_t i = 0; i < listed.size(); ++i) {
    const auto tree = TreeReply(c, trees[i]);
    std::optional<std::string> title = ReadNetName(names[i], tree != nullptr);
    if (tree && tree->parent != XCB_NONE) climbs.push_back({listed[i], tree->parent, std::move(title)});
  }
  for (int depth = 0; !climbs.empty(); ++depth) {
    std::vector<Climb> next;
    for (Climb& climb : climbs) {
      // A client that is itself a child of the root stands for itself.
      const xcb_window_t top = climb.at == root ? climb.client : climb.at;
      const auto it = topIndex.find(top);
      if (climb.at == root || it != topIndex.end()) {
        if (it != topIndex.end() && stands[it->second].window == XCB_NONE)
          stands[it->second] = {climb.client, std::move(climb.title)};
      } else if (depth < kMaxDepth) {
        next.push_back(std::move(climb));
      }
    }
    std::vector<xcb_query_tree_cookie_t> cookies;
    for (const Climb& climb : next) cookies.push_back(xcb_query_tree(c, climb.at));
    climbs.clear();
    for (std::size_t i = 0; i < next.size(); ++i) {
      const auto tree = TreeReply(c, cookies[i]);
      if (tree && tree->parent != XCB_NONE) climbs.push_back({next[i].client, tree->parent, std::move(next[i].title)});
    }
  }
}

// For root children that no listed client claimed: the first window carrying WM_STATE,
// level by level from the root child down, as a session manager would look for it.
// While a window manager reparents a new window into its frame, the client has no
// WM_STATE yet (and is not listed): an untitled root child then stands for the first
// titled window inside it, so that a window just opened is found by its title at once.
// The root children's own _NET_WM_NAME comes with the first level; a window found
// deeper (inside the frame of a manager that lists no clients) has it read at the end.
void X11Windows::Impl::SearchWmState(std::vector<std::size_t> pending, const std::vector<xcb_window_t>& tops,
                                     std::vector<Stand>& stands) const {
  std::vector<std::vector<xcb_window_t>> levels(tops.size());
  for (std::size_t index : pending) levels[index] = {tops[index]};
  std::vector<bool> titledTop(tops.size(), false);
  std::vector<xcb_window_t> titledInside(tops.size(), XCB_NONE);
  std::vector<std::size_t> inside;
  const auto isSet = [](const Reply<xcb_get_property_reply_t>& reply) { return reply && reply->type != XCB_NONE; };
  for (int depth = 0; depth < kMaxDepth && !pending.empty(); ++depth) {
    struct Cookies {
      xcb_get_property_cookie_t state;
      xcb_query_tree_cookie_t tree;
      xcb_get_property_cookie_t netName;  // the title on the first level; whether one is set below
      xcb_get_property_cookie_t wmName;   // whether one is set
    };
    std::vector<Cookies> cookies;
    for (std::size_t index : pending)
      for (xcb_window_t w : levels[index])
        cookies.push_back({xcb_get_property(c, 0, w, atoms.wmState, XCB_GET_PROPERTY_TYPE_ANY, 0, 0),
                           xcb_query_tree(c, w),
                           depth == 0 ? RequestName(w, atoms.netWmName)
                                      : xcb_get_property(c, 0, w, atoms.netWmName, XCB_GET_PROPERTY_TYPE_ANY, 0, 0),
                           xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 0)});
    std::size_t k = 0;
    std::vector<std::size_t> next;
    for (std::size_t index : pending) {
      std::vector<xcb_window_t> children;
      for (xcb_window_t w : levels[index]) {
        const Cookies& cookie = cookies[k++];
        const auto state = PropertyReply(c, cookie.state);
        const auto tree = TreeReply(c, cookie.tree);
        const bool wmNamed = isSet(PropertyReply(c, cookie.wmName));
        if (depth == 0) {
          stands[index].title = ReadNetName(cookie.netName, true);
          titledTop[index] = wmNamed || stands[index].title.has_value();
        } else if ((wmNamed || isSet(PropertyReply(c, cookie.netName))) && titledInside[index] == XCB_NONE) {
          titledInside[index] = w;
        }
        if (stands[index].window != XCB_NONE) continue;  // found earlier in this level; replies still read
        if (state && state->type != XCB_NONE) {
          stands[index].window = w;
          if (depth > 0) inside.push_back(index);
          continue;
        }
        if (!tree) continue;
        const xcb_window_t* first = xcb_query_tree_children(tree.get());
        children.insert(children.end(), first, first + xcb_query_tree_children_length(tree.get()));
      }
      if (stands[index].window == XCB_NONE && !children.empty()) {
        levels[index].swap(children);
        next.push_back(index);
      }
    }
    pending.swap(next);
  }
  for (std::size_t index = 0; index < tops.size(); ++index) {
    if (stands[index].window != XCB_NONE || titledTop[index] || titledInside[index] == XCB_NONE) continue;
    stands[index].window = titledInside[index];
    inside.push_back(index);
  }
  std::vector<xcb_get_property_cookie_t> names;
  for (std::size_t index : inside) names.push_back(RequestName(stands[index].window, atoms.netWmName));
  for (std::size_t k = 0; k < inside.size(); ++k) stands[inside[k]].title = ReadNetName(names[k], true);
}

// WM_NAME, in one batch, for the windows without _NET_WM_NAME. A root child with no
// client inside (unmanaged or never mapped) stands for itself.
void X11Windows::Impl::CompleteTitles(std::vector<Stand>& stands, const std::vector<xcb_window_t>& tops) const {
  for (std::size_t i = 0; i < stands.size(); ++i)
    if (stands[i].window == XCB_NONE) stands[i].window = tops[i];
  std::vector<std::size_t> open;
  std::vector<xcb_get_property_cookie_t> cookies;
  for (std::size_t i = 0; i < stands.size(); ++i) {
    if (stands[i].title) continue;
    open.push_back(i);
    cookies.push_back(RequestName(stands[i].window, XCB_ATOM_WM_NAME));
  }
  for (std::size_t k = 0; k < open.size(); ++k) stands[open[k]].title = ReadWmName(cookies[k]);
}

std::string X11Windows::Impl::ReadWmName(xcb_get_property_cookie_t cookie) const {
  const auto name = PropertyReply(c, cookie);
  if (!name || name->type == XCB_NONE || name->format != 8) return std::string();
  const std::string_view text = PropertyText(*name);
  if (IsAscii(text) && (name->type == XCB_ATOM_STRING || name->type == atoms.utf8String)) return Cut(std::string(text));
  if (name->type == XCB_ATOM_STRING) return Cut(sjis::FromEncoding(text, "ISO-8859-1"));
  if (name->type == atoms.utf8String) return Cut(sjis::FromUtf8(text));
  // COMPOUND_TEXT and the rarer encodings: Xlib knows how to decode them.
  std::string raw(text);
  XTextProperty property{};
  property.value = reinterpret_cast<unsigned char*>(raw.data());
  property.encoding = name->type;
  property.format = 8;
  property.nitems = raw.size();
  char** list = nullptr;
  int count = 0;
  std::string title;
  if (Xutf8TextPropertyToTextList(display, &property, &list, &count) >= Success && list && count > 0) {
    title = sjis::FromUtf8(list[0]);
  } else {
    title = sjis::FromEncoding(text, "ISO-8859-1");
  }
  if (list) XFreeStringList(list);
  return Cut(title);
}

X11Windows::X11Windows(Display* display) : impl_(new Impl(display)) {}

X11Windows::~X11Windows() { delete impl_; }

std::vector<TopLevelWindow> X11Windows::Enumerate() {
  xcb_connection_t* c = impl_->c;
  const auto treeCookie = xcb_query_tree(c, impl_->root);
  const auto listCookie = xcb_get_property(c, 0, impl_->root, impl_->atoms.netClientList, XCB_ATOM_WINDOW, 0, 1U << 16);
  const auto tree = TreeReply(c, treeCookie);
  const auto list = PropertyReply(c, listCookie);
  if (!tree) return {};

  // XQueryTree lists the root's children from the bottom of the stacking order up.
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  std::vector<xcb_window_t> tops(children, children + xcb_query_tree_children_length(tree.get()));
  std::reverse(tops.begin(), tops.end());
  std::unordered_map<xcb_window_t, std::size_t> topIndex;
  for (std::size_t i = 0; i < tops.size(); ++i) topIndex.emplace(tops[i], i);

  std::vector<Stand> stands(tops.size());
  impl_->ClaimListedClients(topIndex, list.get(), stands);
  std::vector<std::size_t> pending;
  for (std::size_t i = 0; i < tops.size(); ++i)
    if (stands[i].window == XCB_NONE) pending.push_back(i);
  impl_->SearchWmState(std::move(pending), tops, stands);
  impl_->CompleteTitles(stands, tops);

  std::vector<TopLevelWindow> out;
  out.reserve(tops.size());
  for (Stand& stand : stands) out.push_back({stand.window, std::move(stand.title).value_or(std::string())});
  return out;
}

bool X11Windows::IsIconic(WindowId window) {
  if (window == 0 || window > 0xFFFFFFFFu) return false;
  xcb_connection_t* c = impl_->c;
  const auto w = static_cast<xcb_window_t>(window);
  const auto stateCookie = xcb_get_property(c, 0, w, impl_->atoms.wmState, impl_->atoms.wmState, 0, 2);
  const auto netCookie = xcb_get_property(c, 0, w, impl_->atoms.netWmState, XCB_ATOM_ATOM, 0, 1024);
  const auto state = PropertyReply(c, stateCookie);
  const auto net = PropertyReply(c, netCookie);
  const auto stateValue = PropertyLongs(state.get());
  if (!stateValue.empty() && stateValue[0] == kIconicState) return true;
  const auto netValue = PropertyLongs(net.get());
  return std::find(netValue.begin(), netValue.end(), impl_->atoms.netWmStateHidden) != netValue.end();
}

bool X11Windows::GetRect(WindowId window, Rect& out) {
  if (window == 0 || window > 0xFFFFFFFFu) return false;
  xcb_connection_t* c = impl_->c;
  // Climb to the root's child that holds the window: the frame, when a window manager
  // put one around it. Its geometry, border included, is the outer rectangle.
  auto w = static_cast<xcb_window_t>(window);
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    const auto treeCookie = xcb_query_tree(c, w);
    const auto geometryCookie = xcb_get_geometry(c, w);
    const auto tree = TreeReply(c, treeCookie);
    const auto geometry = GeometryReply(c, geometryCookie);
    if (!tree || !geometry || tree->parent == XCB_NONE) return false;
    if (tree->parent == impl_->root) {
      const int border = 2 * geometry->border_width;
      out.left = geometry->x;
      out.top = geometry->y;
      out.right = geometry->x + geometry->width + border;
      out.bottom = geometry->y + geometry->height + border;
      return true;
    }
    w = tree->parent;
  }
  return false;
}

}  // namespace desktop::x11

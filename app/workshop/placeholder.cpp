// Keeps the windows library non-empty until the first window lands; delete it then.
namespace lw {
void workshopplaceholder() {}
} // namespace lw

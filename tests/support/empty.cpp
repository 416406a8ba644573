// Keeps the support library non-empty while it has no other sources.
namespace tessel::test_support {
int kLinked = 0;
}

// A small library for the module tests.
extern "C" int k1_answer() { return 42; }
extern "C" {
int k1_data = 7;
}

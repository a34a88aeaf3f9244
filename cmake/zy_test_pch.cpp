// The program that carries the tests' precompiled header (GoogleTest and the standard
// library), reused by every test program.
int main() { return 0; }

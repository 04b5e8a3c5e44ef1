// Placeholder until the console start-up lands.
int main() { return 0; }

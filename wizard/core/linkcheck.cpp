// Links the wizard's core objects against Qt Core alone; it is built, never run.
int main()
{
    return 0;
}
